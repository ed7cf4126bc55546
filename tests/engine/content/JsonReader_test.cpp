// The reader of content files gives the values the JSON library's own parser gives, down to
// the type of each number, for every well-formed text; it refuses what that parser refuses,
// with the same problems; and the game's own files read the same through it.
#include "engine/content/JsonReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;
using json = nlohmann::json;

namespace {

// Equal values of the same types all the way down (json's == takes 1u for 1 and 1.0).
::testing::AssertionResult sameValue(const json& a, const json& b, const std::string& at = "") {
    // Comes first so that the branches below can test a alone: once the types agree, b is an
    // object, array or float too.
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << "at '" << at << "': " << a.type_name() << " " << a.dump() << " against "
               << b.type_name() << " " << b.dump();
    if (a.is_object()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "at '" << at << "': keys differ";
        // Equal sizes plus every key of a found in b mean that b has no key of its own, since an
        // object holds a key once.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end())
                return ::testing::AssertionFailure() << "at '" << at << "': no " << it.key();
            // The first mismatch comes back unchanged through all levels, with the path built on
            // the way down. For {"a": [1, 2]} against {"a": [1, 3]}, at grows from "" to "/a" to
            // "/a/1" and the message is "at '/a/1': 2 against 3".
            if (auto r = sameValue(*it, *other, at + "/" + it.key()); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "at '" << at << "': lengths differ";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = sameValue(a[i], b[i], at + "/" + std::to_string(i)); !r)
                return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float() && a.get<double>() != b.get<double>())
        return ::testing::AssertionFailure()
               << "at '" << at << "': " << a.dump() << " against " << b.dump();
    if (a != b)
        return ::testing::AssertionFailure()
               << "at '" << at << "': " << a.dump() << " against " << b.dump();
    return ::testing::AssertionSuccess();
}

// Wraps a single 1 in depth levels: nested(2, "[", "]") is "[[1]]". The 1 is no level of its own,
// so nested(kMaxJsonDepth, ...) sits exactly on the limit.
std::string nested(int depth, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += "1";
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

TEST(JsonReader, WellFormedTextReadsAsTheLibraryReadsIt) {
    const std::vector<std::string> texts = {
        R"({"a": [1, {"b": null}], "c": true, "d": false, "e": {}, "f": []})",
        " \r\n\t{ \"spaced\" :\n[ 1 ,\t2 ] }\n ",
        // Signed, unsigned and floating numbers, at and past the ends of 64 bits.
        R"([0, -0, 7, -7, 2.0, -0.0, 1.5, -1.5e-3, 3E2, 4e+1, 0.1, 1e-320, 2.2250738585072014e-308])",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809, 123456789012345678901234567890])",
        // Escapes, \u escapes with a surrogate pair, and UTF-8 of every length.
        R"(["q\"b\\s\/b\bf\fn\nr\rt\t", "\u00e9\u0000x", "\ud83d\ude00", "Tête, 日本, 😀"])",
        "[\"del \x7F\", \"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80"
        "\xF4\x8F\xBF\xBF\"]",
        R"({"\u0041key": 1, "k\"ey": {"a": "#ffcc00"}})",
        "\"alone\"",
        "12",
        nested(kMaxJsonDepth - 1, "[", "]"),
        nested(kMaxJsonDepth, "[", "]"),
    };
    for (const std::string& text : texts) {
        ContentErrors errors;
        auto value = parseContentJson(text, "t.json", errors);
        // Ends the test before *value could be used without a value. Messages show 80 characters
        // because the nested texts run to hundreds.
        ASSERT_TRUE(value) << text.substr(0, 80) << "\n" << errors.text();
        EXPECT_TRUE(sameValue(*value, json::parse(text))) << text.substr(0, 80);
        EXPECT_TRUE(errors.empty());
    }
}

TEST(JsonReader, WhatTheLibraryRefusesIsRefusedWithItsProblem) {
    struct Case {
        std::string text;
        std::string problem; // the start of the one message
    };
    // json::parse would accept the repeated key and the two nested texts, so here parseContentJson
    // has to be stricter. Those nested texts are one level past the limit, the first depth to be
    // refused.
    const std::vector<Case> cases = {
        {"{\"a\": 1, \"a\": 2}", "the key \"a\" is written twice"},
        {"[01]", "malformed JSON"},
        {"[1.]", "malformed JSON"},
        {"[-]", "malformed JSON"},
        {"[.5]", "malformed JSON"},
        {"[+1]", "malformed JSON"},
        {"[1e]", "malformed JSON"},
        {"[1,]", "malformed JSON"},
        {"{\"a\": 1,}", "malformed JSON"},
        {"{\"a\" 1}", "malformed JSON"},
        {"{a: 1}", "malformed JSON"},
        {"[tru]", "malformed JSON"},
        {"[1E400]", "malformed JSON"}, // too large for a double
        {"[nul]", "malformed JSON"},
        {"{} x", "malformed JSON"},
        {"[1] [2]", "malformed JSON"},
        {"[\"open", "malformed JSON"},
        {"[\"tab\there\"]", "malformed JSON"},
        {"[\"bad \\x escape\"]", "malformed JSON"},
        {"[\"\\ud83d alone\"]", "malformed JSON"},
        // Ill-formed UTF-8: overlong, a surrogate, past U+10FFFF, a stray or missing byte.
        {"[\"\xC0\x80\"]", "malformed JSON"},
        {"[\"\xE0\x80\x80\"]", "malformed JSON"},
        {"[\"\xED\xA0\x80\"]", "malformed JSON"},
        {"[\"\xF4\x90\x80\x80\"]", "malformed JSON"},
        {"[\"\xF5\x80\x80\x80\"]", "malformed JSON"},
        {"[\"\x80\"]", "malformed JSON"},
        {"[\"\xE2\x82\"]", "malformed JSON"},
        {nested(kMaxJsonDepth + 1, "[", "]"), "nested more than 200 levels deep"},
        {nested(kMaxJsonDepth + 1, "{\"a\":", "}"), "nested more than 200 levels deep"},
    };
    for (const Case& c : cases) {
        ContentErrors errors;
        EXPECT_FALSE(parseContentJson(c.text, "t.json", errors)) << c.text.substr(0, 80);
        // One problem per text, with no others in its wake; an ASSERT because list()[0] below
        // needs an entry.
        ASSERT_EQ(errors.size(), 1u) << c.text.substr(0, 80) << "\n" << errors.text();
        // rfind from position 0 can match only at index 0, so this is a starts-with check and the
        // rest of the message may vary.
        EXPECT_EQ(errors.list()[0].message.rfind(c.problem, 0), 0u) << c.text.substr(0, 80) << "\n"
                                                                    << errors.text();
    }
}

TEST(JsonReader, TheGamesFilesReadAsTheLibraryReadsThem) {
    const char* source = std::getenv("RB_SOURCE_DIR");
    // getenv gives null when the variable is unset, and no path can be built from that.
    ASSERT_NE(source, nullptr);
    std::size_t files = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(source) / "content")) {
        if (entry.path().extension() != ".json")
            continue;
        // Binary, so that line endings reach both parsers as they are on disk.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ContentErrors errors;
        auto value = parseContentJson(text.str(), entry.path().string(), errors);
        ASSERT_TRUE(value) << errors.text();
        EXPECT_TRUE(sameValue(*value, json::parse(text.str()))) << entry.path();
        ++files;
    }
    // A folder without .json files would otherwise pass, since the loop would check nothing. 50
    // files still fail; 51 pass.
    EXPECT_GT(files, 50u);
}

} // namespace
