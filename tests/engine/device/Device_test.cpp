#include "engine/device/Device.h"

#include <gtest/gtest.h>

using namespace engine;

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
