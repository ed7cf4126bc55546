// Reads and parses the files of a content folder on worker threads while the loader checks
// them one by one: the check asks for each file when its turn comes, takes it at once when
// a worker has finished it, and else waits for it (a worker takes the asked-for file next).
// The check, and the order of its problems, stay the same as without workers.
//
// The checking thread neither parses nor frees the parsed values: the workers free what
// they made before they end. The heap of the checking thread, where the scene is built
// next, is then the same on every run whichever worker parsed which file (the physics
// orders bodies by their place in memory, so play depends on it).
#pragma once

#include "engine/content/ContentError.h"
#include "engine/content/ContentSource.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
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
    // Workers of a prefetch, whatever the machine: their number shapes the checking
    // thread's heap (each thread's start takes its share), and so play.
    static constexpr unsigned kWorkers = 4;

    // Starts parsing the .json files among `paths` of `source` on `threads` workers (0:
    // kWorkers; never more than the files, at least one). `source` must outlive the
    // prefetch.
    ContentPrefetch(const ContentSource& source, const std::vector<std::string>& paths,
                    unsigned threads = 0);
    // Finishes (below).
    ~ContentPrefetch();
    ContentPrefetch(const ContentPrefetch&) = delete;
    ContentPrefetch& operator=(const ContentPrefetch&) = delete;

    // The file once parsed (waiting for it), or nullptr for a path that is not among the
    // prefetched ones. Valid until finish().
    const PrefetchedFile* get(std::string_view path);
    // The workers leave the files they parsed to the end of the process rather than free
    // them, for a process that hands its memory back whole at exit (freeing piece by piece
    // would only cost time); the prefetch must then never be destroyed (finish() and leave
    // it), or the calling thread would free them. Call before close().
    void keepFiles();
    // Nothing more is asked for: once no worker is reading a file (the source is free to
    // go), returns, while the workers free their files and end.
    void close();
    // Closes and waits for the workers to end.
    void finish();

private:
    enum State : int { kWaiting, kParsing, kDone };
    struct Slot {
        std::string path;
        std::atomic<int> state{kWaiting};
        int worker = -1; // who parsed it, and frees it
        PrefetchedFile file;
    };

    // Where a worker starts: made and freed by the checking thread (a std::thread would
    // have its worker free the state it was given, from the checking thread's heap).
    struct Start {
        ContentPrefetch* self;
        int worker;
    };
    static void* run(void* start);

    void parse(Slot& slot, int worker);
    void work(int worker);
    bool claim(Slot& slot);

    const ContentSource& source_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::size_t next_ = 0;           // the next file in order (under mutex_)
    std::vector<std::size_t> asked_; // files the check waits for, first (mutex_)
    bool closing_ = false;           // close() was called (mutex_)
    bool keep_ = false;              // keepFiles() was called (mutex_)
    int reading_ = 0;                // files being parsed now (mutex_)
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Start> starts_;
    std::vector<pthread_t> workers_;
};

} // namespace engine
