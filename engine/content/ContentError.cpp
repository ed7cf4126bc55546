/*
 * Turns content problems into text that can be printed, and helps word them. ContentErrors::text()
 * asks each error for its text(), which joins the parts in rawText() and passes the whole line
 * through printable(), so names, pointers and messages taken from a broken file are escaped in one
 * place. pointerToken() and closestName() stand apart from the list: they work on plain strings
 * and keep no state.
 */
#include "engine/content/ContentError.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace engine {

std::string printable(std::string_view raw) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    auto hex = [&](unsigned char c) {
        out.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
    };
    for (std::size_t i = 0; i < raw.size();) {
        auto c = static_cast<unsigned char>(raw[i]);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            out.append(c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r");
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence stays (names may be French), unless it is a C1
        // control or an invisible mark that would hide in a terminal.
        std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        // The lead byte's own bits; for C3 A9 they give 3, and the loop makes that 0xE9. With n at
        // 0 the value does not matter, as ok is false.
        std::uint32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        // Checked before the loop reads on, so a sequence cut off by the end of the text counts as
        // malformed.
        bool ok = n > 0 && i + n <= raw.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            auto d = static_cast<unsigned char>(raw[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        bool overlong = (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        bool invisible = cp < 0xA0 || cp == 0xFEFF || (cp >= 0x200B && cp <= 0x200F) ||
                         cp == 0x2028 || cp == 0x2029;
        if (ok && !overlong && !surrogate && !invisible) {
            out.append(raw.substr(i, n));
            i += n;
            continue;
        }
        // A well-formed but invisible character is escaped whole. Otherwise only the lead byte
        // goes, and the scan resumes at the next one: E2 28 becomes \xE2 and then a plain bracket.
        std::size_t bad = ok && !overlong && !surrogate ? n : 1;
        for (std::size_t k = 0; k < bad; ++k)
            hex(static_cast<unsigned char>(raw[i + k]));
        i += bad;
    }
    return out;
}

std::string ContentError::text() const {
    return printable(rawText());
}

std::string ContentError::rawText() const {
    // Built with append: GCC 12 at -O3 warns falsely about "literal" + std::string here.
    std::string s = file;
    if (line > 0) {
        s.append(":").append(std::to_string(line));
        s.append(":").append(std::to_string(column));
    } else if (!pointer.empty()) {
        s.append(":").append(pointer);
    }
    s.append(": ");
    if (!objectPath.empty())
        s.append("object '").append(objectPath).append("': ");
    if (!field.empty())
        s.append(field).append(": ");
    s.append(message);
    return s;
}

std::size_t ContentErrors::countFor(const std::string& file) const {
    return static_cast<std::size_t>(
        std::count_if(list_.begin(), list_.end(), [&](auto& e) { return e.file == file; }));
}

void ContentErrors::append(const ContentErrors& other) {
    list_.insert(list_.end(), other.list_.begin(), other.list_.end());
}

std::string ContentErrors::text() const {
    std::string s;
    // Each newline is added after the escaping, so a line break inside a message cannot pass for
    // the end of an error.
    for (auto& e : list_)
        s += e.text() + "\n";
    return s;
}

std::string pointerToken(const std::string& key) {
    std::string out;
    out.reserve(key.size());
    // One pass, so the '~' written for a '/' is not escaped again: a/b~ becomes a~1b~0.
    for (char c : key) {
        // Character by character: GCC 12 at -O3 warns falsely about appending literals here.
        if (c == '~' || c == '/') {
            out.push_back('~');
            out.push_back(c == '~' ? '0' : '1');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

namespace {
// Counts the letters to insert, remove or replace to turn `a` into `b`, ignoring case. One row is
// enough: while row i is filled, row[j] still holds the previous row's value and diag the one to
// its left.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}
} // namespace

std::string closestName(const std::string& word, const std::vector<std::string>& candidates) {
    // The length limit bounds the cost, which grows with the product of both lengths.
    if (word.size() > 64)
        return {};
    std::string best;
    std::size_t bestDistance = 0;
    for (auto& c : candidates) {
        if (c.size() > 64)
            continue;
        std::size_t d = editDistance(word, c);
        // Strictly less, so the first of several equally close candidates wins.
        if (best.empty() || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    // A third of the word may differ, at least one letter: "spead" -> "speed".
    std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    return !best.empty() && bestDistance <= allowed ? best : std::string();
}

} // namespace engine
