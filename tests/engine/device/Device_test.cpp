#include "engine/device/Device.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

bool waitFor(const fs::path& p) {
    for (int i = 0; i < 1000 && !fs::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}

} // namespace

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

// The opener can take as long as a browser takes to start: opening a link must not wait
// for it, and the finished opener must still be reaped. A stand-in opener on PATH records
// its arguments and waits until the test lets it go.
TEST(Device, OpeningALinkDoesNotWaitForTheOpenerAndReapsIt) {
    TempDir temp("rb-device");
    const fs::path& dir = temp.path();
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\n"
                  "printf '%s\\n' \"$#\" \"$1\" > \""
               << (dir / "args").string()
               << "\"\n"
                  "i=0; while [ ! -e \""
               << (dir / "release").string()
               << "\" ] && [ $i -lt 1000 ];"
                  " do sleep 0.01; i=$((i+1)); done\n"
                  ": > \""
               << (dir / "done").string() << "\"\n";
    }
    ASSERT_EQ(::chmod((dir / "xdg-open").c_str(), 0755), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    const std::string url = "https://example.org/a?b=c&d=e;f";
    EXPECT_TRUE(device::openLink(url));
    EXPECT_FALSE(fs::exists(dir / "done")) << "openLink waited for the opener to finish";
    ::setenv("PATH", oldPath.c_str(), 1);

    ASSERT_TRUE(waitFor(dir / "args"));
    std::ofstream(dir / "release").close();
    ASSERT_TRUE(waitFor(dir / "done"));
    std::ifstream args(dir / "args");
    std::string count, first;
    std::getline(args, count);
    std::getline(args, first);
    EXPECT_EQ(count, "1") << "the link is one argument";
    EXPECT_EQ(first, url);

    // Reaped by the link's own waiter: this process soon has no child left at all. Looked at
    // without reaping (WNOWAIT): reaping here raced the waiter for a child that had just
    // ended, and under load took it first.
    int r = 0;
    for (int i = 0; i < 500; ++i) {
        siginfo_t info{};
        r = ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == -1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(r, -1) << "a child is left over";
    EXPECT_EQ(errno, ECHILD);
}
