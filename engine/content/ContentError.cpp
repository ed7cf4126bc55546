#include "engine/content/ContentError.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string ContentError::text() const {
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
    for (auto& e : list_)
        s += e.text() + "\n";
    return s;
}

std::string pointerToken(const std::string& key) {
    std::string out;
    out.reserve(key.size());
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
    if (word.size() > 64)
        return {};
    std::string best;
    std::size_t bestDistance = 0;
    for (auto& c : candidates) {
        if (c.size() > 64)
            continue;
        std::size_t d = editDistance(word, c);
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
