#include "engine/content/JsonReader.h"

#include <algorithm>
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
    Builder b(*input, file, errors);
    bool ok = json::sax_parse(*input, &b, json::input_format_t::json, true, false);
    if (!ok || b.failed)
        return std::nullopt;
    return std::move(b.result);
}

} // namespace engine
