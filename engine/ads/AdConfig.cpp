/*
 * Turns two text forms of the ad simulation's settings, a JSON object and a comma-separated flag,
 * into an AdConfig. Both readers look numeric settings up in one table of names and ranges and
 * write them through its member pointers; the seed and the identifiers have their own branches.
 * Each reader fills a copy of the caller's configuration and assigns it back once the last item
 * has passed, so applying one after the other layers the later values over the earlier. Reading
 * stops at the first bad item, with its reason in the error string.
 */
#include "engine/ads/AdConfig.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace engine::ads {

namespace {

struct Bound {
    const char* name; // as the flag spells it
    const char* jsonName;
    double min, max;
    double AdConfig::*member;
};

// A row here makes a number settable from both the flag and the JSON, but the lists of names in
// the "unknown" messages are written by hand and must be extended too. The 0.1 minimum of
// videoLength keeps it above zero for the progress bar, which divides by it.
constexpr Bound kBounds[] = {
    {"fill", "fill", 0, 1, &AdConfig::fill},
    {"delay", "delay", 0, 600, &AdConfig::delay},
    {"fail", "fail", 0, 1, &AdConfig::fail},
    {"close", "closeAfter", 0, 60, &AdConfig::closeAfter},
    {"video", "videoLength", 0.1, 600, &AdConfig::videoLength},
};

// Matches the whole name, case included. Null covers seed and the identifiers as well, so callers
// must deal with those before asking.
const Bound* boundNamed(std::string_view name, bool json) {
    for (auto& b : kBounds)
        if (name == (json ? b.jsonName : b.name))
            return &b;
    return nullptr;
}

std::string range(const Bound& b) {
    char text[64];
    std::snprintf(text, sizeof text, "%g..%g", b.min, b.max);
    return text;
}

} // namespace

bool validAdId(std::string_view id) {
    if (id.empty() || id.size() > 64)
        return false;
    // The unsigned char matters: isalnum is undefined for the negative values a plain char can
    // hold.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

bool parseAdFlag(std::string_view flag, AdConfig& out, std::string& error) {
    AdConfig next = out;
    std::set<std::string, std::less<>> seen;
    if (flag.empty()) {
        error = "--ads: expected items such as fill=0.5,delay=1.5,fail=0.2";
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing comma be seen: "fill=1," has 7 characters, so start becomes 7 and one
    // more, empty item is read and refused. Without a further comma, start becomes size + 1 and
    // the loop ends.
    while (start <= flag.size()) {
        std::size_t comma = flag.find(',', start);
        std::string_view item = flag.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? flag.size() + 1 : comma + 1;
        std::size_t eq = item.find('=');
        if (item.empty() || eq == std::string_view::npos || eq == 0 || eq + 1 == item.size()) {
            error = "--ads: '" + std::string(item) +
                    "' is not name=value (names: fill, delay, fail, close, video, seed)";
            return false;
        }
        std::string_view name = item.substr(0, eq), value = item.substr(eq + 1);
        if (!seen.insert(std::string(name)).second) {
            error = "--ads: " + std::string(name) + " is given twice";
            return false;
        }
        if (name == "seed") {
            std::uint64_t s = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
            // Both tests are needed: "12x" parses as 12 but stops at the x, and a number too big
            // for 64 bits sets ec. A minus sign is refused too, as from_chars takes none for an
            // unsigned type.
            if (ec != std::errc() || p != value.data() + value.size()) {
                error = "--ads: seed=" + std::string(value) + " is not a whole number";
                return false;
            }
            next.seed = s;
            continue;
        }
        const Bound* b = boundNamed(name, false);
        if (!b) {
            error = "--ads: unknown setting '" + std::string(name) +
                    "' (names: fill, delay, fail, close, video, seed)";
            return false;
        }
        // strtod on a copy: floating-point from_chars is missing from libc++ 14, the phone
        // build's library. A leading space or sign strtod would skip is refused first.
        const std::string text(value);
        char* end = nullptr;
        const double v = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                             ? NAN
                             : std::strtod(text.c_str(), &end);
        // A null end means strtod was not run. "1.5x" leaves end on the x, and "inf" or "nan",
        // which strtod accepts, fall to isfinite.
        if (!end || end != text.c_str() + text.size() || !std::isfinite(v)) {
            error = "--ads: " + std::string(name) + "=" + std::string(value) + " is not a number";
            return false;
        }
        if (v < b->min || v > b->max) {
            error = "--ads: " + std::string(name) + "=" + std::string(value) + " is outside " +
                    range(*b);
            return false;
        }
        next.*(b->member) = v;
    }
    out = next;
    return true;
}

bool parseAdConfig(std::string_view json, const std::string& file, AdConfig& out,
                   std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value instead of
    // throwing.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = file + ": malformed JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = file + ": expected an object";
        return false;
    }
    AdConfig next = out;
    for (auto& item : doc.items()) {
        // Named references rather than a structured binding: clang 14, the toolchain of the
        // fuzzers and the phone build, cannot capture a binding in the lambda below.
        const std::string& key = item.key();
        auto& value = item.value();
        // Returns false so that a branch can report and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = file + ": " + key + ": " + why;
            return false;
        };
        if (key == "note")
            continue;
        if (key == "app" || key == "interstitial" || key == "rewarded") {
            // The type is tested first because get<std::string>() throws on a value that is not a
            // string.
            if (!value.is_string() || !validAdId(value.get<std::string>()))
                return fail("expected an identifier of 1..64 letters, digits, '-', '_' or '.'");
            std::string& slot = key == "app"            ? next.units.app
                                : key == "interstitial" ? next.units.interstitial
                                                        : next.units.rewarded;
            slot = value.get<std::string>();
            continue;
        }
        if (key == "seed") {
            // The parser keeps the kind of number it read, so -1 and 5.0 are both refused here
            // while 5 passes.
            if (!value.is_number_unsigned())
                return fail("expected a whole number of 0 or more");
            next.seed = value.get<std::uint64_t>();
            continue;
        }
        const Bound* b = boundNamed(key, true);
        if (!b)
            return fail("unknown key (keys: note, app, interstitial, rewarded, fill, delay, "
                        "fail, closeAfter, videoLength, seed)");
        if (!value.is_number())
            return fail("expected a number in " + range(*b));
        double v = value.get<double>();
        if (!(v >= b->min && v <= b->max))
            return fail("expected a number in " + range(*b));
        next.*(b->member) = v;
    }
    out = next;
    return true;
}

} // namespace engine::ads
