#include "engine/content/JsonReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace {

using json = nlohmann::json;

// Line and column (from 1) of the character before `position`: the library counts the
// characters it read, so the offending one is at position - 1.
void locate(std::string_view text, std::size_t position, int& line, int& column) {
    std::size_t end = std::min(position > 0 ? position - 1 : 0, text.size());
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Builds the value like the library's own DOM parser, and watches keys and depth.
class Builder {
public:
    Builder(const std::string& text, const std::string& file, ContentErrors& errors)
        : text_(text), file_(file), errors_(errors) {}

    json result;
    bool failed = false;

    bool null() { return put(json(nullptr)); }
    bool boolean(bool v) { return put(json(v)); }
    bool number_integer(json::number_integer_t v) { return put(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) { return put(json(v)); }
    bool string(json::string_t& v) { return put(json(std::move(v))); }
    bool binary(json::binary_t& v) { return put(json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& k) {
        Level& top = stack_.back();
        if (top.value->contains(k)) {
            ContentError e;
            e.file = file_;
            e.pointer = pointerHere() + "/" + pointerToken(k);
            e.message = "the key \"" + k + "\" is written twice in this object";
            errors_.add(std::move(e));
            failed = true;
        }
        top.key = k;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) {
        ContentError e;
        e.file = file_;
        locate(text_, position, e.line, e.column);
        std::string what = ex.what();
        // The library's message starts with its own id and position; keep the reason only.
        if (auto p = what.find(": ");
            what.rfind("[json.exception", 0) == 0 && p != std::string::npos)
            what = what.substr(p + 2);
        if (what.rfind("syntax error while parsing value - ", 0) == 0)
            what = what.substr(35);
        e.message = "malformed JSON: " + what;
        if (!lastToken.empty() && lastToken.size() < 40 &&
            what.find("last read") == std::string::npos)
            e.message += " (near '" + lastToken + "')";
        errors_.add(std::move(e));
        failed = true;
        return false;
    }

private:
    struct Level {
        json* value;
        std::string key;
    };

    json* slot() {
        if (stack_.empty())
            return &result;
        Level& top = stack_.back();
        if (top.value->is_array()) {
            top.value->push_back(nullptr);
            return &top.value->back();
        }
        return &(*top.value)[top.key];
    }
    bool put(json v) {
        *slot() = std::move(v);
        return true;
    }
    bool open(json v) {
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
            ContentError e;
            e.file = file_;
            e.pointer = pointerHere();
            e.message = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
            errors_.add(std::move(e));
            failed = true;
            return false;
        }
        json* s = slot();
        *s = std::move(v);
        stack_.push_back({s, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    // Pointer of the innermost open container.
    std::string pointerHere() const {
        std::string p;
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Level& l = stack_[i];
            p += "/" +
                 (l.value->is_array() ? std::to_string(l.value->size() - 1) : pointerToken(l.key));
        }
        return p;
    }
    const std::string& text_;
    const std::string& file_;
    ContentErrors& errors_;
    std::vector<Level> stack_;
};

// Reads a well-formed file straight into the value, many times faster than the library's
// reader (which takes the text a character at a time through its input adapter and copies
// every token). It gives up, leaving the file to the library's reader, on anything it does
// not read exactly as that reader does: a syntax error, a key written twice, deep nesting,
// a \u escape, a number that does not fit; the library's reader then names the problem. Its
// values are the library's own: integers without sign are unsigned, with a sign signed,
// others double (both readers round a decimal to the nearest double).
class FastReader {
public:
    explicit FastReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool read(json& out) {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        for (;;) {
            // Content files are indented: most of their bytes are runs of spaces, taken
            // eight at a time.
            while (end_ - p_ >= 8 && std::memcmp(p_, "        ", 8) == 0)
                p_ += 8;
            if (p_ == end_ || !(*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
                return;
            ++p_;
        }
    }
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool value(json& out, int depth) {
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string s;
            if (!string(s))
                return false;
            out = std::move(s);
            return true;
        }
        case 't':
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            return number(out);
        }
    }

    bool object(json& out, int depth) {
        if (depth >= kMaxJsonDepth)
            return false;
        ++p_;
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            std::string key;
            if (p_ == end_ || *p_ != '"' || !string(key))
                return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':')
                return false;
            ++p_;
            skipSpace();
            auto [it, fresh] = members.emplace(std::move(key), nullptr);
            if (!fresh || !value(it->second, depth))
                return false;
            skipSpace();
            if (p_ == end_)
                return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',')
                return false;
            ++p_;
            skipSpace();
        }
    }

    bool array(json& out, int depth) {
        if (depth >= kMaxJsonDepth)
            return false;
        ++p_;
        out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        // Most arrays are points and sizes: room for three saves growing them one by one.
        items.reserve(3);
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            items.emplace_back();
            if (!value(items.back(), depth))
                return false;
            skipSpace();
            if (p_ == end_)
                return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',')
                return false;
            ++p_;
            skipSpace();
        }
    }

    // Bytes after a lead byte of a well-formed UTF-8 sequence, checking the second byte's
    // narrower range where the lead byte asks for one; 0 when the sequence is ill-formed.
    std::size_t utf8Sequence(const char* at) const {
        auto byte = [&](std::size_t i) {
            return at + i < end_ ? static_cast<unsigned char>(at[i]) : 0u;
        };
        auto cont = [](unsigned b, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return b >= lo && b <= hi;
        };
        unsigned lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF)
            return cont(byte(1)) ? 1 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
            return cont(byte(1), lo, hi) && cont(byte(2)) ? 2 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
            return cont(byte(1), lo, hi) && cont(byte(2)) && cont(byte(3)) ? 3 : 0;
        }
        return 0;
    }

    bool string(std::string& out) {
        ++p_; // the opening quote
        const char* start = p_;
        // Most strings hold no escape: taken whole.
        while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) {
            if (static_cast<unsigned char>(*p_) < 0x80) {
                ++p_;
            } else if (std::size_t more = utf8Sequence(p_)) {
                p_ += 1 + more;
            } else {
                return false;
            }
        }
        out.assign(start, p_);
        while (p_ != end_ && *p_ != '"') {
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                std::size_t more = utf8Sequence(p_);
                if (!more)
                    return false;
                out.append(p_, 1 + more);
                p_ += 1 + more;
                continue;
            }
            ++p_;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (p_ == end_)
                return false;
            switch (*p_++) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            default:
                return false; // \u and anything else: the library's reader
            }
        }
        if (p_ == end_)
            return false;
        ++p_; // the closing quote
        return true;
    }

    bool number(json& out) {
        const char* start = p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            return p_ != from;
        };
        bool negative = p_ != end_ && *p_ == '-';
        if (negative)
            ++p_;
        if (p_ == end_)
            return false;
        if (*p_ == '0')
            ++p_; // no leading zeros: "01" ends the number at "0", and fails after it
        else if (!digits())
            return false;
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            whole = false;
            if (!digits())
                return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            whole = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (!digits())
                return false;
        }
        if (whole && negative) {
            json::number_integer_t v = 0;
            auto [end, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || end != p_)
                return false;
            out = v;
        } else if (whole) {
            json::number_unsigned_t v = 0;
            auto [end, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || end != p_)
                return false;
            out = v;
        } else {
            json::number_float_t v = 0;
            if (!toDouble(start, p_, v) || !std::isfinite(v))
                return false;
            out = v;
        }
        return true;
    }

    // The nearest double to the decimal text, as the library's reader finds it; false for
    // one out of range.
    static bool toDouble(const char* from, const char* to, double& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        auto [end, ec] = std::from_chars(from, to, out);
        return ec == std::errc() && end == to;
#else
        // Without from_chars for doubles (older libc++): strtod in the "C" locale, whatever
        // the process's locale says of the decimal point.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        char text[64];
        const auto size = static_cast<std::size_t>(to - from);
        if (!c || size >= sizeof text)
            return false;
        std::memcpy(text, from, size);
        text[size] = '\0';
        char* end = nullptr;
        errno = 0;
        out = strtod_l(text, &end, c);
        return errno == 0 && end == text + size;
#endif
    }

    const char* p_;
    const char* end_;
};

} // namespace

std::optional<nlohmann::json> parseContentJson(const std::string& text, const std::string& file,
                                               ContentErrors& errors) {
    // Editors on some systems start UTF-8 files with a byte-order mark; it is not part of
    // the JSON, and lines and columns count from after it as the editor shows them.
    std::string_view body = text;
    const std::string_view kBom = "\xEF\xBB\xBF";
    bool bom = body.starts_with(kBom);
    if (bom)
        body.remove_prefix(kBom.size());
    auto whole = [&](std::string message) {
        ContentError e;
        e.file = file;
        e.message = std::move(message);
        errors.add(std::move(e));
        return std::nullopt;
    };
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return whole(bom ? "the file is empty (it holds only a UTF-8 byte-order mark)"
                         : "the file is empty; expected a JSON object");
    if (!bom &&
        (body.starts_with("\xEF") || body.starts_with("\xFE\xFF") || body.starts_with("\xFF\xFE")))
        return whole("the file starts with a broken or UTF-16 byte-order mark; content files "
                     "are UTF-8 text");
    // The JSON reader takes a NUL byte for the end of the input, so "123\0..." would read
    // as 123: a NUL is never text.
    if (auto nul = body.find('\0'); nul != std::string_view::npos) {
        ContentError e;
        e.file = file;
        locate(body, nul + 1, e.line, e.column);
        e.message = "the file holds a NUL byte (binary data?); content files are UTF-8 text";
        errors.add(std::move(e));
        return std::nullopt;
    }
    std::string stripped;
    const std::string* input = &text;
    if (bom) {
        stripped.assign(body);
        input = &stripped;
    }
    {
        json value;
        if (FastReader(*input).read(value))
            return value;
    }
    Builder b(*input, file, errors);
    bool ok = json::sax_parse(*input, &b, json::input_format_t::json, true, false);
    if (!ok || b.failed)
        return std::nullopt;
    return std::move(b.result);
}

} // namespace engine
