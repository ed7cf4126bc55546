// One problem found in a content file, and the list that a load collects. Loading goes on
// after a problem so that one pass reports all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ContentError {
    std::string file;       // relative to the content folder
    std::string pointer;    // JSON pointer of the offending value ("" for the whole file)
    std::string objectPath; // object path inside the file, when the value belongs to one
    std::string field;      // "Type.field" or an object property, when there is one
    std::string message;    // what is wrong and what was expected
    int line = 0;           // for malformed JSON only
    int column = 0;

    // "file:pointer: object 'A/B': Type.field: message" (or "file:line:column: ..."), safe
    // to print: bytes of a broken file that are not printable text show as \xNN, \n, \t.
    std::string text() const;
    // The same with every byte as it came.
    std::string rawText() const;
};

class ContentErrors {
public:
    void add(ContentError e) { list_.push_back(std::move(e)); }
    const std::vector<ContentError>& list() const { return list_; }
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    std::size_t countFor(const std::string& file) const;
    void append(const ContentErrors& other);
    void clear() { list_.clear(); }
    // Every problem, one per line.
    std::string text() const;

private:
    std::vector<ContentError> list_;
};

// `raw` with control characters, invisible marks and bytes that are not well-formed UTF-8
// written as \n, \t, \r or \xNN, so that printing it cannot garble or drive a terminal.
std::string printable(std::string_view raw);

// JSON pointer token escaping ("~" -> "~0", "/" -> "~1").
std::string pointerToken(const std::string& key);

// The closest of `candidates` to `word` when it is close enough to be a typo, else "".
std::string closestName(const std::string& word, const std::vector<std::string>& candidates);

} // namespace engine
