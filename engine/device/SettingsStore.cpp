#include "engine/device/SettingsStore.h"

#include "engine/device/Log.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "ragdoll-brawl settings 1";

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

} // namespace

SettingsStore::SettingsStore(fs::path directory)
    : directory_(std::move(directory)), file_(directory_ / kFileName) {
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
    std::error_code ec;
    if (!fs::exists(file_, ec))
        return; // first run: defaults, nothing to say
    std::ifstream in(file_, std::ios::binary);
    std::string reason;
    std::string text;
    if (!in) {
        reason = "it cannot be read";
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        std::map<std::string, int, std::less<>> parsed;
        reason = parse(text, parsed);
        if (reason.empty()) {
            values_ = std::move(parsed);
            return;
        }
    }
    // Keep the damaged file for whoever wants to look at it; never write over it.
    fs::path aside;
    for (int i = 1; i < 1000; ++i) {
        fs::path candidate = file_;
        candidate += ".damaged-" + std::to_string(i);
        if (!fs::exists(candidate, ec)) {
            aside = candidate;
            break;
        }
    }
    if (!aside.empty()) {
        fs::rename(file_, aside, ec);
        if (ec)
            aside.clear();
    }
    if (aside.empty()) {
        readOnly_ = true;
        logLine("settings: " + file_.string() + " is damaged (" + reason +
                "); using defaults and leaving the file untouched");
    } else {
        damagedCopy_ = aside;
        logLine("settings: " + file_.string() + " is damaged (" + reason +
                "); using defaults, the damaged file is kept as " + aside.string());
    }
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
    return save();
}

bool SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end())
        return true;
    values_.erase(it);
    return save();
}

bool SettingsStore::save() {
    if (readOnly_)
        return false;
    std::string body(kHeader);
    body += '\n';
    for (auto& [k, v] : values_)
        body += k + "=" + std::to_string(v) + "\n";
    std::string data = body + "end " + hex(fnv1a(body)) + "\n";

    std::error_code ec;
    fs::create_directories(directory_, ec);
    fs::path tmp = file_;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    if (fd >= 0)
        ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), file_.c_str()) == 0;
    if (ok) {
        // The rename itself is durable only once the directory is flushed.
        int dfd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    } else {
        std::string err = std::strerror(errno);
        ::unlink(tmp.c_str());
        logLine("settings: could not write " + file_.string() + " (" + err + ")");
    }
    return ok;
}

} // namespace engine
