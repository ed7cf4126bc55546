#include "engine/content/ContentPrefetch.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/JsonReader.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {

// Frees a parsed file on the calling thread. Assigning an empty file would not do: a string's
// move assignment from a short string copies into the buffer the string already has, and
// that buffer would be freed later by whoever destroys the slot, the checking thread, whose
// next allocations of that size would then come from a worker's heap.
void discard(PrefetchedFile& file) {
    PrefetchedFile gone = std::move(file);
    file = PrefetchedFile();
}

} // namespace

ContentPrefetch::ContentPrefetch(const ContentSource& source, const std::vector<std::string>& paths,
                                 unsigned threads)
    : source_(source) {
    for (const std::string& path : paths) {
        if (!path.ends_with(".json"))
            continue;
        auto slot = std::make_unique<Slot>();
        slot->path = path;
        slots_.push_back(std::move(slot));
    }
    for (std::size_t i = 0; i < slots_.size(); ++i)
        index_.emplace(slots_[i]->path, i);
    // The check asks for each file at most once, and how many it asks for depends on how
    // far the workers are: room for all of them now, so that the asking never allocates
    // (it would make the checking thread's heap, and so play, depend on the timing).
    asked_.reserve(slots_.size());
    if (slots_.empty())
        return;
    if (threads == 0)
        threads = kWorkers;
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(slots_.size())));
    starts_.reserve(threads);
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        starts_.push_back({this, static_cast<int>(i)});
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &ContentPrefetch::run, &starts_.back()) != 0)
            break; // fewer threads to be had: the others share the files
        workers_.push_back(thread);
    }
    if (workers_.empty() && !slots_.empty()) {
        // Not even one thread: parse here, as a single-threaded load would.
        for (auto& slot : slots_) {
            slot->state.store(kParsing, std::memory_order_relaxed);
            parse(*slot, -1);
        }
    }
}

ContentPrefetch::~ContentPrefetch() {
    finish();
}

bool ContentPrefetch::claim(Slot& slot) {
    int expected = kWaiting;
    return slot.state.compare_exchange_strong(expected, kParsing, std::memory_order_acq_rel);
}

void ContentPrefetch::parse(Slot& slot, int worker) {
    PrefetchedFile& f = slot.file;
    slot.worker = worker;
    try {
        std::optional<std::string> text = source_.read(slot.path, f.why);
        if (text) {
            f.readable = true;
            f.value = parseContentJson(*text, slot.path, f.errors);
            if (contentFileKind(slot.path) == ContentFileKind::Other)
                f.text = std::move(*text);
        }
    } catch (const std::exception& e) {
        // Out of memory on a huge file: that file is refused, not the whole run.
        discard(f);
        f.why = std::string("the file cannot be read (") + e.what() + ")";
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.state.store(kDone, std::memory_order_release);
    }
    changed_.notify_all();
}

void* ContentPrefetch::run(void* start) {
    auto* s = static_cast<Start*>(start);
    s->self->work(s->worker);
    return nullptr;
}

void ContentPrefetch::work(int worker) {
    std::vector<Slot*> mine;
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!slot && !closing_) {
                while (!asked_.empty() && !slot) {
                    Slot& s = *slots_[asked_.back()];
                    asked_.pop_back();
                    if (claim(s))
                        slot = &s;
                }
                while (!slot && next_ < slots_.size())
                    if (Slot& s = *slots_[next_++]; claim(s))
                        slot = &s;
                if (!slot && !closing_)
                    changed_.wait(lock); // nothing left to start: wait for close()
            }
            if (slot)
                ++reading_;
        }
        if (!slot)
            break;
        parse(*slot, worker);
        mine.push_back(slot);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --reading_;
        }
        changed_.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (keep_)
            return;
    }
    // Each worker frees what it made, on its own heap.
    for (Slot* slot : mine)
        discard(slot->file);
}

const PrefetchedFile* ContentPrefetch::get(std::string_view path) {
    auto it = index_.find(path);
    if (it == index_.end())
        return nullptr;
    Slot& slot = *slots_[it->second];
    if (slot.state.load(std::memory_order_acquire) != kDone) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (closing_)
            return nullptr;
        if (slot.state.load(std::memory_order_relaxed) == kWaiting) {
            asked_.push_back(it->second);
            changed_.notify_all();
        }
        changed_.wait(lock, [&] { return slot.state.load(std::memory_order_acquire) == kDone; });
    }
    return &slot.file;
}

void ContentPrefetch::keepFiles() {
    std::lock_guard<std::mutex> lock(mutex_);
    keep_ = true;
}

void ContentPrefetch::close() {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return reading_ == 0; });
}

void ContentPrefetch::finish() {
    close();
    for (pthread_t t : workers_)
        pthread_join(t, nullptr);
    workers_.clear();
    // Files parsed here (no worker could be started) are freed here.
    for (auto& slot : slots_)
        if (slot->worker < 0)
            discard(slot->file);
}

} // namespace engine
