#include "engine/device/SettingsStore.h"

#include "engine/device/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "ragdoll-brawl settings 1";
constexpr std::string_view kTempMark = ".tmp";
// A writer holds the lock for one small write and flush; a holder that keeps it longer
// than this is stuck, and the write is reported as failed rather than stalling the game.
constexpr auto kLockPatience = std::chrono::seconds(2);

std::uint32_t fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string hex(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Parses the store; returns an empty string on success, else what is wrong.
std::string parse(const std::string& text, std::map<std::string, int, std::less<>>& out) {

    std::size_t endPos = text.rfind("end ");
    if (text.compare(0, kHeader.size(), kHeader) != 0)
        return "it does not start with \"" + std::string(kHeader) + "\"";
    if (endPos == std::string::npos)
        return "its last line is missing";
    std::string body = text.substr(0, endPos);
    std::string sum = text.substr(endPos + 4);
    while (!sum.empty() && (sum.back() == '\n' || sum.back() == '\r'))
        sum.pop_back();
    if (sum != hex(fnv1a(body)))
        return "its checksum does not match";
    std::istringstream in(body);
    std::string line;
    std::getline(in, line); // header
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return "line " + std::to_string(lineNo) + " has no '='";
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        int v = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (!SettingsStore::validKey(key) || ec != std::errc() ||
            ptr != value.data() + value.size())
            return "line " + std::to_string(lineNo) + " is not key=integer";
        out[key] = v;
    }
    return {};
}

std::string errorText(int err) {
    return std::strerror(err);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// What stands where the store should be.
struct StoreRead {
    enum Kind { Missing, Valid, Damaged, Unreadable } kind = Missing;
    std::string reason; // for Damaged and Unreadable
    std::map<std::string, int, std::less<>> values;
};

StoreRead unreadable(std::string why) {
    return {StoreRead::Unreadable, std::move(why), {}};
}

// Reads only a regular file of a sane size, never waiting on it: a named pipe, a device or
// a link to one is refused before it is opened, and the descriptor is checked again in
// case the file was swapped in between.
StoreRead readStore(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        int err = errno;
        if (err == ENOENT)
            return {};
        if (err == EACCES)
            return unreadable("its folder " + file.parent_path().string() + " cannot be read (" +
                              errorText(err) + ")");
        return unreadable("it cannot be read (" + errorText(err) + ")");
    }
    if (!S_ISREG(st.st_mode))
        return unreadable(std::string("it is ") + kindOf(st.st_mode) + ", not a settings file");
    auto tooLarge = [](long long size) {
        return StoreRead{StoreRead::Damaged,
                         "it is " + std::to_string(size) + " bytes, far more than settings hold",
                         {}};
    };
    if (st.st_size > SettingsStore::kMaxFileBytes)
        return tooLarge(st.st_size);
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT)
            return {};
        return unreadable("it cannot be read (" + errorText(err) + ")");
    }
    std::string text;
    StoreRead out;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out = unreadable(std::string("it is ") + kindOf(st.st_mode) + ", not a settings file");
    } else {
        // One byte more than allowed tells a file that grew past the limit.
        text.resize(static_cast<std::size_t>(SettingsStore::kMaxFileBytes) + 1);
        std::size_t got = 0;
        int err = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                err = errno;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        if (err != 0)
            out = unreadable("it cannot be read (" + errorText(err) + ")");
        else if (got > static_cast<std::size_t>(SettingsStore::kMaxFileBytes))
            out = tooLarge(static_cast<long long>(got));
        else if (std::string why = parse(text, out.values); !why.empty())
            out = {StoreRead::Damaged, why, {}};
        else
            out.kind = StoreRead::Valid;
    }
    ::close(fd);
    return out;
}

// The folder's writers take turns through a lock on one file in it; the kernel lets go of
// it when its holder dies, so a killed writer never leaves the folder locked.
class FolderLock {
public:
    FolderLock(const fs::path& lockFile, std::string& error) {
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error = "cannot open " + lockFile.string() + " (" + errorText(errno) + ")";
            return;
        }
        auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        auto pause = std::chrono::microseconds(50);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() > giveUp) {
                error = errno == EWOULDBLOCK
                            ? "another process has held " + lockFile.string() + " for too long"
                            : "cannot lock " + lockFile.string() + " (" + errorText(errno) + ")";
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(2000));
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_); // lets go of the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Temporary files are written only under the lock, so any found while holding it were
// left by a writer that was killed mid-write.
void removeLeftTemporaries(const fs::path& directory, const std::string& fileName) {
    DIR* d = ::opendir(directory.c_str());
    if (!d)
        return;
    std::string prefix = fileName + std::string(kTempMark);
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.starts_with(prefix))
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

bool isDirectory(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

SettingsStore::SettingsStore(fs::path directory) : SettingsStore(std::move(directory), kFileName) {}

SettingsStore::SettingsStore(fs::path directory, const std::string& fileName)
    : directory_(std::move(directory)), file_(directory_ / fileName),
      lockFile_(directory_ / (fileName + ".lock")) {
    load();
}

fs::path SettingsStore::defaultDirectory() {
    if (const char* d = std::getenv("RAGDOLL_BRAWL_SETTINGS_DIR"); d && *d)
        return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return fs::path(x) / "ragdoll-brawl";
    if (const char* h = std::getenv("HOME"); h && *h)
        return fs::path(h) / ".local" / "share" / "ragdoll-brawl";
    return fs::current_path() / ".ragdoll-brawl";
}

bool SettingsStore::validKey(std::string_view key) {
    if (key.empty() || key.size() > 200)
        return false;
    for (unsigned char c : key)
        if (c <= ' ' || c == '=' || c == 0x7f)
            return false;
    return true;
}

void SettingsStore::load() {
    std::string lockError;
    // Taking the lock (which needs the folder to exist and be writable) keeps a damaged
    // store from being moved aside while another copy of the game writes a good one.
    std::optional<FolderLock> lock;
    if (isDirectory(directory_)) {
        lock.emplace(lockFile_, lockError);
        if (lock->held())
            removeLeftTemporaries(directory_, file_.filename().string());
    }
    StoreRead r = readStore(file_);
    switch (r.kind) {
    case StoreRead::Missing:
        return; // first run: defaults, nothing to say
    case StoreRead::Valid:
        values_ = std::move(r.values);
        return;
    case StoreRead::Unreadable:
        refuseToWrite(r.reason);
        return;
    case StoreRead::Damaged:
        moveAside(r.reason);
        return;
    }
}

void SettingsStore::refuseToWrite(const std::string& why) {
    readOnly_ = true;
    logLine("settings: " + file_.string() + " is not usable: " + why +
            "; using defaults, leaving it as it is, and not saving settings this run");
}

bool SettingsStore::moveAside(const std::string& reason) {
    for (int i = 1; i < 1000; ++i) {
        fs::path candidate = file_;
        candidate += ".damaged-" + std::to_string(i);
        // Never over an earlier damaged copy, even one another process just made.
        int rc =
            ::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without no-replace renames: a hard link cannot clobber either.
            rc = ::link(file_.c_str(), candidate.c_str());
            if (rc == 0)
                ::unlink(file_.c_str());
        }
        if (rc == 0) {
            damagedCopy_ = candidate;
            logLine("settings: " + file_.string() + " is damaged (" + reason +
                    "); using defaults, the damaged file is kept as " + candidate.string());
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    refuseToWrite("it is damaged (" + reason + ") and could not be moved aside (" +
                  errorText(errno) + ")");
    return false;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool SettingsStore::setInt(std::string_view key, int value) {
    if (!validKey(key)) {
        logLine("settings: refused the key \"" + std::string(key) + "\"");
        return false;
    }
    values_[std::string(key)] = value;
    changed_.emplace(key);
    return save();
}

bool SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end())
        return true;
    values_.erase(it);
    changed_.emplace(key);
    return save();
}

void SettingsStore::writeFailed(const std::string& why) {
    if (why == lastWriteError_)
        return;
    lastWriteError_ = why;
    logLine("settings: could not write " + file_.string() + " (" + why +
            "); the values are kept for this run and saved with the next write that works");
}

bool SettingsStore::save() {
    if (readOnly_)
        return false; // said once already
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (!isDirectory(directory_)) {
        writeFailed("cannot make the folder " + directory_.string() +
                    (ec ? " (" + ec.message() + ")" : std::string()));
        return false;
    }
    std::string lockError;
    FolderLock lock(lockFile_, lockError);
    if (!lock.held()) {
        writeFailed(lockError);
        return false;
    }

    // Take in what another copy of the game wrote since, except the keys changed here.
    StoreRead disk = readStore(file_);
    if (disk.kind == StoreRead::Unreadable) {
        refuseToWrite(disk.reason);
        return false;
    }
    if (disk.kind == StoreRead::Damaged && !moveAside(disk.reason))
        return false;
    if (disk.kind == StoreRead::Valid) {
        for (const std::string& k : changed_) {
            auto mine = values_.find(k);
            if (mine == values_.end())
                disk.values.erase(k);
            else
                disk.values[k] = mine->second;
        }
        values_ = std::move(disk.values);
    }

    std::string body(kHeader);
    body += '\n';
    for (auto& [k, v] : values_)
        body += k + "=" + std::to_string(v) + "\n";
    std::string data = body + "end " + hex(fnv1a(body)) + "\n";

    // A name of this writer's own: the lock already keeps writers apart, and a name no
    // other process can pick keeps them apart even should a lock ever be lost.
    static std::atomic<unsigned> counter{0};
    fs::path tmp = file_;
    tmp += std::string(kTempMark) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), file_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (fd >= 0)
            ::unlink(tmp.c_str());
        writeFailed(errorText(err));
        return false;
    }
    // The rename itself is durable only once the directory is flushed.
    int dfd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    changed_.clear();
    lastWriteError_.clear();
    return true;
}

} // namespace engine
