/*
 * Lists and reads content files, from a folder on disk or from a map in memory, under one set of
 * path rules. Both read() functions pass the path through checkContentPath first, so a malformed
 * path gets the same reason from either source. A folder read then finds the canonical root, tries
 * a single kernel-confined open, and falls back to a step-by-step read that also supplies the
 * reason for a refusal. The canonical root and its descriptor are found once under rootMutex_ and
 * shared by the parallel readers.
 */
#include "engine/content/ContentSource.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

namespace fs = std::filesystem;

namespace engine {

// The first broken rule decides the message. The empty test has to come first, because front()
// below needs at least one character.
std::string checkContentPath(std::string_view path) {
    if (path.empty())
        return "the path is empty";
    if (path.find('\0') != std::string_view::npos)
        return "the path contains a NUL character";
    if (path.find('\\') != std::string_view::npos)
        return "use '/' between folders, not '\\'";
    // A ':' in second place catches drive paths such as "C:/a.json", which do not start with '/'.
    if (path.front() == '/' || (path.size() > 1 && path[1] == ':'))
        return "absolute paths are not allowed; write the path relative to the content folder";
    std::size_t start = 0;
    // The bound is <= so that a trailing '/' is seen as an empty last step: for "a/" (size 2) the
    // second round starts at 2, finds no '/', and gets an empty step. For "a" the start becomes 2,
    // past size 1, and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view step = path.substr(start, end - start);
        if (step.empty())
            return "the path has an empty step ('//' or a trailing '/')";
        if (step == "..")
            return "the path leaves the content folder ('..' is not allowed)";
        if (step == ".")
            return "the path has a '.' step; write it without";
        start = end + 1;
    }
    return {};
}

namespace {
// Compares whole path steps rather than characters, so "/data/content2" is not inside
// "/data/content". The root counts as inside itself. Links and ".." are not resolved here, so
// callers pass canonical paths.
bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), re = root.end();
    auto q = p.begin(), qe = p.end();
    for (; r != re; ++r, ++q)
        if (q == qe || *r != *q)
            return false;
    return true;
}
} // namespace

FolderSource::FolderSource(fs::path root) : root_(std::move(root)) {}

FolderSource::~FolderSource() {
    // Both negative values, -1 (not opened yet) and -2 (cannot be opened), mean there is nothing
    // to close.
    if (rootFd_ >= 0)
        ::close(rootFd_);
}

std::optional<std::string> FolderSource::readBeneath(const std::string& path) const {
#ifdef SYS_openat2
    int root = -1;
    {
        std::lock_guard<std::mutex> lock(rootMutex_);
        // Opened at most once: a failure is stored as -2, so later reads go straight to the
        // fallback. While canonicalRoot_ is still empty the value stays -1, which leaves the open
        // to a later call; read() fills the root before it comes here.
        if (rootFd_ == -1 && !canonicalRoot_.empty()) {
            rootFd_ = ::open(canonicalRoot_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (rootFd_ < 0)
                rootFd_ = -2;
        }
        root = rootFd_;
    }
    if (root < 0)
        return std::nullopt;
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC;
    // The kernel applies the confinement while it walks the path, so no separate check of the
    // resolved path is needed after this open.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd;
    do
        fd = static_cast<int>(::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the type and size belong to the very file
    // read below, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize)
        return std::nullopt;
    // One read, again when a signal cut it short: the bytes read, 0 at the end, -1 on an error.
    auto readSome = [fd](char* into, std::size_t most) {
        ssize_t n;
        do
            n = ::read(fd, into, most);
        while (n < 0 && errno == EINTR);
        return n;
    };
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    for (ssize_t n; got < text.size(); got += static_cast<std::size_t>(n)) {
        n = readSome(text.data() + got, text.size() - got);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
    }
    // Drops the unused zero bytes when the file became shorter after its size was taken.
    text.resize(got);
    // A file that grew meanwhile still reads whole, within the limit.
    for (char more[4096];;) {
        const ssize_t n = readSome(more, sizeof more);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(more, static_cast<std::size_t>(n));
        // Tested after every block, so the text passes the limit by at most one block of 4096
        // bytes before the file is given up.
        if (text.size() > kMaxFileSize)
            return std::nullopt;
    }
    return text;
#else
    (void)path;
    return std::nullopt;
#endif
}

std::vector<std::string> FolderSource::files(std::vector<std::string>& problems) const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path canonicalRoot = fs::canonical(root_, ec);
    if (ec || !fs::is_directory(canonicalRoot, ec)) {
        problems.push_back(root_.string() + ": not a readable folder");
        return out;
    }
    {
        // Found here, on the listing thread, rather than by the first of the parallel reads.
        std::lock_guard<std::mutex> lock(rootMutex_);
        if (canonicalRoot_.empty())
            canonicalRoot_ = canonicalRoot;
    }
    // Folder links are not followed: a link that leaves the folder must not pull outside
    // files into the content, and one that loops must not hang the listing.
    fs::recursive_directory_iterator it(canonicalRoot, fs::directory_options::none, ec), end;
    if (ec) {
        problems.push_back(root_.string() + ": " + ec.message());
        return out;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            problems.push_back(root_.string() + ": " + ec.message());
            break;
        }
        const fs::directory_entry& entry = *it;
        // Relative to the canonical root, since the iterator started there; the '/' form is what
        // checkContentPath accepts.
        std::string rel = entry.path().lexically_relative(canonicalRoot).generic_string();
        if (entry.is_symlink(ec)) {
            fs::path target = fs::canonical(entry.path(), ec);
            if (ec) {
                problems.push_back(rel + ": a link to nothing");
                ec.clear();
                continue;
            }
            if (!inside(canonicalRoot, target)) {
                problems.push_back(rel + ": a link that leaves the content folder");
                continue;
            }
            if (fs::is_directory(target, ec)) {
                problems.push_back(rel + ": a link to a folder (not followed)");
                continue;
            }
        }
        // Follows links, so a link to a regular file inside the root is listed under the link's
        // own name. Folders and special files are left out without a problem.
        if (entry.is_regular_file(ec))
            out.push_back(rel);
        ec.clear();
    }
    // Directory iteration has no specified order; sorting gives the same list for the same files.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> FolderSource::read(const std::string& path, std::string& why) const {
    if (std::string bad = checkContentPath(path); !bad.empty()) {
        why = bad;
        return std::nullopt;
    }
    std::error_code ec;
    // The pointer can be used after the lock is released because canonicalRoot_ is set only while
    // empty and does not change afterwards.
    const fs::path* canonicalRoot = this->canonicalRoot(ec);
    if (!canonicalRoot) {
        why = "the content folder " + root_.string() + " cannot be read";
        return std::nullopt;
    }
    // A nullopt here is not yet a refusal: an absolute link that points back inside the root fails
    // in readBeneath but passes the checks below.
    if (auto text = readBeneath(path))
        return text;
    fs::path full = fs::canonical(*canonicalRoot / fs::path(path), ec);
    if (ec) {
        why = "no such file in the content folder";
        return std::nullopt;
    }
    // The canonical path has its links resolved, so this tests where the file really lies.
    if (!inside(*canonicalRoot, full)) {
        why = "the path leads outside the content folder (through a link)";
        return std::nullopt;
    }
    if (!fs::is_regular_file(full, ec)) {
        why = "not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(full, ec);
    if (ec || size > kMaxFileSize) {
        why = ec ? "the file cannot be read"
                 : "the file is larger than " + std::to_string(kMaxFileSize >> 20) + " MB";
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        why = "the file cannot be opened";
        return std::nullopt;
    }
    // Read in one go at the size just found; a file that changed meanwhile still reads whole.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that shrank gives fewer bytes than asked for; that sets eof but not bad, and the
    // shorter text is kept.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        why = "the file cannot be read";
        return std::nullopt;
    }
    // Reading exactly the expected size does not set eof, so peek() tells whether more follows.
    // Only a file that grew takes this branch, and its full length is checked against the limit
    // again.
    if (!in.eof() && in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += std::move(rest).str();
        if (text.size() > kMaxFileSize) {
            why = "the file is larger than " + std::to_string(kMaxFileSize >> 20) + " MB";
            return std::nullopt;
        }
    }
    return text;
}

const fs::path* FolderSource::canonicalRoot(std::error_code& ec) const {
    std::lock_guard<std::mutex> lock(rootMutex_);
    if (canonicalRoot_.empty()) {
        fs::path found = fs::canonical(root_, ec);
        if (ec)
            return nullptr;
        canonicalRoot_ = std::move(found);
    }
    return &canonicalRoot_;
}

std::vector<std::string> MemorySource::files(std::vector<std::string>&) const {
    std::vector<std::string> out;
    // The map is ordered by path, so the list is already sorted.
    for (auto& [path, text] : files_)
        out.push_back(path);
    return out;
}

std::optional<std::string> MemorySource::read(const std::string& path, std::string& why) const {
    if (std::string bad = checkContentPath(path); !bad.empty()) {
        why = bad;
        return std::nullopt;
    }
    auto it = files_.find(path);
    if (it == files_.end()) {
        why = "no such file in the content folder";
        return std::nullopt;
    }
    return it->second;
}

} // namespace engine
