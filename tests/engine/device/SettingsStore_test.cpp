#include "engine/device/Device.h"
#include "engine/device/Log.h"
#include "engine/device/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "rb-settings-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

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

} // namespace

TEST(SettingsStore, ValuesSurviveARestartAndAbsentKeysGiveTheDefault) {
    TempDir dir;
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
    TempDir dir;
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
        TempDir dir;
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

TEST(SettingsStore, DefaultDirectoryFollowsTheEnvironment) {
    ::setenv("RAGDOLL_BRAWL_SETTINGS_DIR", "/tmp/rb-explicit", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/tmp/rb-explicit"));
    ::unsetenv("RAGDOLL_BRAWL_SETTINGS_DIR");
    ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/tmp/xdg/ragdoll-brawl"));
    ::unsetenv("XDG_DATA_HOME");
}

// A child process writes as fast as it can and reports each completed write through a
// pipe; it is killed at a random moment. The store must always read back, holding the last
// reported write or the one after it.
TEST(SettingsStore, AKilledWriterNeverLeavesAnUnreadableStore) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 8; ++round) {
        TempDir dir;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            setLogSink([](std::string_view) {});
            SettingsStore s(dir.path());
            for (int i = 1;; ++i) {
                s.setInt("levelMax", i);
                s.setInt("filler", -i);
                if (::write(fds[1], &i, sizeof i) != sizeof i)
                    ::_exit(1);
            }
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int last = 0, v = 0;
        while (::read(fds[0], &v, sizeof v) == sizeof v)
            last = v;
        ::close(fds[0]);

        CapturedLog log;
        SettingsStore s(dir.path());
        EXPECT_TRUE(log.lines.empty()) << "round " << round << ": " << log.lines.front();
        int stored = s.getInt("levelMax", 0);
        EXPECT_TRUE(stored == last || stored == last + 1)
            << "round " << round << ": stored " << stored << ", last reported " << last;
    }
}

TEST(Device, LanguageFromLocale) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {
        {"fr_FR.UTF-8", "French"},  {"de_DE", "German"},
        {"en_US.UTF-8", "English"}, {"pt_BR", "Portuguese"},
        {"hr_HR", "SerboCroatian"}, {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},     {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (auto& c : cases)
        EXPECT_EQ(device::languageFromLocale(c.locale), c.language) << c.locale;
}

TEST(Device, OnlyPlainWebLinksAreOpened) {
    EXPECT_TRUE(device::isSafeLink("https://example.org/channel"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b",
                            "https://x/$(rm -rf ~)`", "--help", "http://x/'y'"})
        EXPECT_FALSE(device::isSafeLink(bad)) << bad;
}
