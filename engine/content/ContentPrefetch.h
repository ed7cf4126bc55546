// Reads and parses the files of a content folder on worker threads while the loader checks
// them one by one: the check asks for each file when its turn comes, takes it at once when
// a worker has finished it, waits when one is on it, and parses it itself when none has
// started it. The check, and the order of its problems, stay the same as without workers.
#pragma once

#include "engine/content/ContentError.h"
#include "engine/content/ContentSource.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

// One file read and parsed.
struct PrefetchedFile {
    bool readable = false;
    std::string why;                     // why it could not be read
    std::optional<nlohmann::json> value; // when it is well-formed
    ContentErrors errors;                // its problems of form, under its path
    std::string text;                    // the text, kept for files outside the content kinds
};

class ContentPrefetch {
public:
    // Starts parsing `paths` of `source` (every file; only the .json ones are read) on up
    // to `threads` workers (0: one per processor this process may run on, at most 8).
    // `source` must outlive the prefetch.
    ContentPrefetch(const ContentSource& source, std::vector<std::string> paths,
                    unsigned threads = 0);
    ~ContentPrefetch();
    ContentPrefetch(const ContentPrefetch&) = delete;
    ContentPrefetch& operator=(const ContentPrefetch&) = delete;

    // The file once parsed (parsing it now if no worker has started it), or nullptr for a
    // path that is not among the prefetched ones.
    const PrefetchedFile* get(std::string_view path);
    // Waits for the workers (each stops once no file is left to start).
    void finish();

    // Processors the process may run on (its CPU affinity where the system tells it).
    static unsigned usableProcessors();

private:
    enum State : int { kWaiting, kParsing, kDone };
    struct Slot {
        std::string path;
        std::atomic<int> state{kWaiting};
        PrefetchedFile file;
    };

    void parse(Slot& slot);
    void work();
    // Claims the slot for this thread; false when another thread has it.
    static bool claim(Slot& slot);

    const ContentSource& source_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
};

} // namespace engine
