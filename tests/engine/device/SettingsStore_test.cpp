#include "engine/device/Log.h"
#include "engine/device/SettingsStore.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct CapturedLog {
    std::vector<std::string> lines;
    LogSink old;
    CapturedLog() {
        old = setLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~CapturedLog() { setLogSink(std::move(old)); }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// The folder's entries other than the lock file, sorted.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != SettingsStore::kLockFileName)
            out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Root reads and writes whatever the permission bits say, so as root (as in CI) a
// permission case runs in a child process that has become "nobody" and owns the folder;
// its EXPECTs print from the child and its exit status carries the verdict.
template <class Body> void withoutPrivileges(const fs::path& dir, Body body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    const uid_t nobody = 65534;
    ASSERT_EQ(::lchown(dir.c_str(), nobody, nobody), 0);
    for (auto& e : fs::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(77);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child failed (see above)";
}

const std::string kValidStore = [] {
    TempDir dir("rb-settings");
    SettingsStore(dir.path()).setInt("levelMax", 12);
    return readFile(dir.path() / SettingsStore::kFileName);
}();

} // namespace

TEST(SettingsStore, ValuesSurviveARestartAndAbsentKeysGiveTheDefault) {
    TempDir dir("rb-settings");
    {
        SettingsStore s(dir.path());
        EXPECT_EQ(s.getInt("levelMax", 1), 1);
        EXPECT_FALSE(s.hasKey("levelMax"));
        EXPECT_TRUE(s.setInt("levelMax", 7));
        EXPECT_TRUE(s.setInt("Eu", -3));
    }
    SettingsStore again(dir.path());
    EXPECT_EQ(again.getInt("levelMax", 1), 7);
    EXPECT_EQ(again.getInt("Eu"), -3);
    EXPECT_TRUE(again.deleteKey("Eu"));
    EXPECT_EQ(SettingsStore(dir.path()).getInt("Eu", 42), 42);
}

TEST(SettingsStore, RefusesKeysThatWouldBreakTheFile) {
    TempDir dir("rb-settings");
    CapturedLog log;
    SettingsStore s(dir.path());
    for (const char* bad : {"", "a=b", "two words", "line\nbreak"})
        EXPECT_FALSE(s.setInt(bad, 1)) << bad;
    EXPECT_TRUE(s.setInt("PersoAd", 1));
    EXPECT_EQ(SettingsStore(dir.path()).getInt("PersoAd"), 1);
}

TEST(SettingsStore, DamagedStoreReadsAsDefaultsSaysSoOnceAndIsKeptAside) {
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage", "\x01\x02 not a settings file"},
        {"truncated", "ragdoll-brawl settings 1\nlevelMax=9\n"},
        {"bit flip", "ragdoll-brawl settings 1\nlevelMax=8\nend 00000000\n"},
        {"empty", ""},
    };
    for (auto& c : cases) {
        TempDir dir("rb-settings");
        fs::path file = dir.path() / SettingsStore::kFileName;
        std::ofstream(file, std::ios::binary) << c.content;
        CapturedLog log;
        SettingsStore s(dir.path());
        EXPECT_EQ(s.getInt("levelMax", 1), 1) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find("damaged"), std::string::npos);
        ASSERT_FALSE(s.damagedCopy().empty()) << c.name;
        EXPECT_EQ(readFile(s.damagedCopy()), c.content) << "the damaged bytes are kept";
        // New writes go to a fresh file; the damaged copy is never overwritten.
        EXPECT_TRUE(s.setInt("levelMax", 2));
        EXPECT_EQ(readFile(s.damagedCopy()), c.content);
        EXPECT_EQ(SettingsStore(dir.path()).getInt("levelMax"), 2);
        EXPECT_EQ(log.lines.size(), 1u) << "said once";
    }
}

// Whatever stands in the store's place is looked at without blocking and without reading
// more than a settings file can hold. What cannot be read is left exactly as it is and
// never written over; what is damaged is moved aside.
TEST(SettingsStore, FilesOfEveryKindInTheStoresPlaceAreHandledAndReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        const char* says;
        bool movedAside;
    } cases[] = {
        {"named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "is a named pipe", false},
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "is a device", false},
        {"folder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder", false},
        {"500 MB (sparse)",
         [](const fs::path& f) {
             int fd = ::open(f.c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, 500l << 20), 0);
             ::close(fd);
         },
         "524288000 bytes", true},
        {"just over the limit",
         [](const fs::path& f) {
             std::ofstream(f, std::ios::binary)
                 << kValidStore << std::string(SettingsStore::kMaxFileBytes, '#');
         },
         "bytes, far more", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("rb-settings");
        fs::path file = dir.path() / SettingsStore::kFileName;
        c.make(file);
        const auto kind = fs::symlink_status(file).type();
        CapturedLog log;
        SettingsStore s(dir.path());
        EXPECT_EQ(s.getInt("levelMax", 1), 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(contains(log.lines[0], c.says)) << log.lines[0];
        EXPECT_TRUE(contains(log.lines[0], file.string())) << log.lines[0];
        if (c.movedAside) {
            EXPECT_FALSE(s.damagedCopy().empty());
            EXPECT_TRUE(s.setInt("levelMax", 2));
            EXPECT_EQ(SettingsStore(dir.path()).getInt("levelMax"), 2);
        } else {
            EXPECT_TRUE(s.readOnly());
            EXPECT_FALSE(s.setInt("levelMax", 2));
            EXPECT_EQ(fs::symlink_status(file).type(), kind) << "left where it is";
            EXPECT_EQ(entries(dir.path()), std::vector<std::string>{SettingsStore::kFileName});
        }
        EXPECT_EQ(log.lines.size(), 1u) << "said once";
    }
}

TEST(SettingsStore, AStoreThatCannotBeReadIsNeitherMovedNorOverwritten) {
    TempDir dir("rb-settings");
    fs::path file = dir.path() / SettingsStore::kFileName;
    std::ofstream(file, std::ios::binary) << kValidStore;
    withoutPrivileges(dir.path(), [&] {
        ASSERT_EQ(::chmod(file.c_str(), 0), 0);
        CapturedLog log;
        SettingsStore s(dir.path());
        EXPECT_EQ(s.getInt("levelMax", 1), 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(contains(log.lines[0], "cannot be read (Permission denied)")) << log.lines[0];
        EXPECT_FALSE(contains(log.lines[0], "damaged")) << log.lines[0];
        EXPECT_TRUE(s.damagedCopy().empty());
        EXPECT_FALSE(s.setInt("levelMax", 2));
        EXPECT_FALSE(s.setInt("Eu", 1));
        EXPECT_EQ(log.lines.size(), 1u);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_EQ(readFile(file), kValidStore) << "untouched";
        EXPECT_EQ(SettingsStore(dir.path()).getInt("levelMax"), 12);
    });
}

TEST(SettingsStore, AFolderThatCannotBeReadOrWrittenIsReportedAndLosesNothing) {
    TempDir dir("rb-settings");
    fs::path sub = dir.path() / "data";
    fs::create_directory(sub);
    std::ofstream(sub / SettingsStore::kFileName, std::ios::binary) << kValidStore;
    withoutPrivileges(dir.path(), [&] {
        {
            ASSERT_EQ(::chmod(sub.c_str(), 0), 0);
            CapturedLog log;
            SettingsStore s(sub);
            EXPECT_EQ(s.getInt("levelMax", 1), 1);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(contains(log.lines[0], "its folder " + sub.string() + " cannot be read"))
                << log.lines[0];
            EXPECT_FALSE(s.setInt("levelMax", 3));
            EXPECT_EQ(log.lines.size(), 1u);
        }
        {
            // Readable but not writable: the values read, the writes fail and say so once,
            // and the first write that works again saves every value of the run.
            ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
            CapturedLog log;
            SettingsStore s(sub);
            EXPECT_EQ(s.getInt("levelMax"), 12);
            EXPECT_FALSE(s.setInt("Eu", 1));
            EXPECT_FALSE(s.setInt("PersoAd", 1));
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(contains(log.lines[0], "could not write")) << log.lines[0];
            EXPECT_EQ(s.getInt("Eu"), 1);
            ASSERT_EQ(::chmod(sub.c_str(), 0755), 0);
            EXPECT_TRUE(s.setInt("levelMax", 13));
            SettingsStore again(sub);
            EXPECT_EQ(again.getInt("Eu"), 1);
            EXPECT_EQ(again.getInt("PersoAd"), 1);
            EXPECT_EQ(again.getInt("levelMax"), 13);
        }
    });
}

// Two copies of the game on one folder: each write keeps the keys the other wrote or
// deleted, and its own changes win.
TEST(SettingsStore, TwoStoresOnOneFolderKeepEachOthersChanges) {
    TempDir dir("rb-settings");
    SettingsStore a(dir.path()), b(dir.path());
    EXPECT_TRUE(a.setInt("levelMax", 5));
    EXPECT_TRUE(b.setInt("Eu", 1));
    EXPECT_EQ(b.getInt("levelMax"), 5) << "taken in with b's write";
    EXPECT_TRUE(b.deleteKey("levelMax"));
    EXPECT_TRUE(a.setInt("PersoAd", 1));
    EXPECT_FALSE(a.hasKey("levelMax")) << "b's delete reached a";
    SettingsStore c(dir.path());
    EXPECT_EQ(c.getInt("Eu"), 1);
    EXPECT_EQ(c.getInt("PersoAd"), 1);
    EXPECT_FALSE(c.hasKey("levelMax"));
}

TEST(SettingsStore, DefaultDirectoryFollowsTheEnvironment) {
    ::setenv("RAGDOLL_BRAWL_SETTINGS_DIR", "/tmp/rb-explicit", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/tmp/rb-explicit"));
    ::unsetenv("RAGDOLL_BRAWL_SETTINGS_DIR");
    ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/tmp/xdg/ragdoll-brawl"));
    ::unsetenv("XDG_DATA_HOME");
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A writer process on `dir` that reports each acknowledged write of "levelMax" through a
// pipe, counting on from what the store holds, until it is killed.
pid_t startWriter(const fs::path& dir, int reportFd) {
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    setLogSink([](std::string_view) {});
    SettingsStore s(dir);
    for (int i = s.getInt("levelMax") + 1;; ++i) {
        if (!s.setInt("levelMax", i))
            ::_exit(1);
        if (::write(reportFd, &i, sizeof i) != sizeof i)
            ::_exit(1);
    }
}

// A writer is killed at random moments, again and again on one folder, each time going on
// from what the last one left. After every kill the store must read without a complaint
// and hold the last write the writer acknowledged (or the one it was finishing), and the
// next start tidies away the temporary file a kill mid-write leaves. 200 kills by default;
// RB_KILL_ROUNDS=1000 for the longer run, RB_KILL_SEED to vary the moments.
TEST(SettingsStore, AKilledWriterAlwaysLeavesTheLastAcknowledgedWrite) {
    const int rounds = envInt("RB_KILL_ROUNDS", 200);
    const unsigned seed = static_cast<unsigned>(envInt("RB_KILL_SEED", 1234));
    std::mt19937 rng(seed);
    TempDir dir("rb-settings");
    int last = 0, failures = 0, midWrite = 0;
    long acknowledged = 0;
    auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = startWriter(dir.path(), fds[1]);
        ASSERT_GE(pid, 0);
        ::close(fds[1]);
        // Mostly within the first few writes (one takes about a millisecond here), where a
        // kill lands in every part of one; now and then much later.
        int delay = rng() % 8 == 0 ? 8000 + static_cast<int>(rng() % 25000)
                                   : static_cast<int>(rng() % 8000);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int v = 0;
        while (::read(fds[0], &v, sizeof v) == sizeof v) {
            last = v;
            ++acknowledged;
        }
        ::close(fds[0]);
        if (WIFEXITED(status)) {
            ADD_FAILURE() << "round " << round << ": the writer stopped by itself, status "
                          << WEXITSTATUS(status);
            ++failures;
            continue;
        }
        auto before = entries(dir.path());
        midWrite += std::any_of(before.begin(), before.end(),
                                [](const std::string& e) { return contains(e, ".tmp"); });

        CapturedLog log;
        SettingsStore s(dir.path());
        int stored = s.getInt("levelMax");
        auto after = entries(dir.path());
        bool ok = log.lines.empty() && (stored == last || stored == last + 1) &&
                  (after == std::vector<std::string>{SettingsStore::kFileName} ||
                   (stored == 0 && after.empty()));
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << " round " << round << " (delay " << delay
                          << " us): stored " << stored << ", last acknowledged " << last << ", "
                          << after.size() << " files"
                          << (log.lines.empty() ? "" : ", log: " + log.lines.front());
        }
        last = stored;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("kills %d, failures %d, killed mid-write %d, acknowledged writes %ld, "
                "%.2f s, seed %u\n",
                rounds, failures, midWrite, acknowledged, seconds, seed);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(midWrite, 0) << "no kill landed inside a write: the delays miss the point";
}

// Two processes writing one folder at the same time: no write fails, the file stays
// valid, and each process's last value of its own key survives the other's writes.
TEST(SettingsStore, TwoProcessesWritingOneFolderLoseNoWrite) {
    TempDir dir("rb-settings");
    const int writes = 150;
    const char* keys[2] = {"levelMax", "Eu"};
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            setLogSink([](std::string_view) {});
            SettingsStore s(dir.path());
            int failed = 0;
            for (int i = 1; i <= writes; ++i) {
                failed += !s.setInt(keys[k], i);
                failed += !s.setInt("PersoAd", k * 1000 + i);
                // A game writes now and then, never back to back: without a breath between
                // writes one process retakes the lock the moment it lets go and starves the
                // other past its patience on a loaded machine.
                ::usleep(300);
            }
            ::_exit(std::min(failed, 100));
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ::waitpid(kid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed writes";
    }
    CapturedLog log;
    SettingsStore s(dir.path());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(s.getInt("levelMax"), writes);
    EXPECT_EQ(s.getInt("Eu"), writes);
    int shared = s.getInt("PersoAd");
    EXPECT_TRUE(shared == writes || shared == 1000 + writes) << shared;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{SettingsStore::kFileName});
}
