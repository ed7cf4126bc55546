#include "engine/content/ContentPrefetch.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/JsonReader.h"

#include <algorithm>
#include <exception>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

unsigned ContentPrefetch::usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        if (int n = CPU_COUNT(&set); n > 0)
            return static_cast<unsigned>(n);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

ContentPrefetch::ContentPrefetch(const ContentSource& source, std::vector<std::string> paths,
                                 unsigned threads)
    : source_(source) {
    for (std::string& path : paths) {
        if (!path.ends_with(".json"))
            continue;
        auto slot = std::make_unique<Slot>();
        slot->path = std::move(path);
        slots_.push_back(std::move(slot));
    }
    for (std::size_t i = 0; i < slots_.size(); ++i)
        index_.emplace(slots_[i]->path, i);
    if (threads == 0)
        threads = std::min(usableProcessors(), 8u);
    // The checking thread parses too: workers beyond it only pay off with files to share.
    unsigned workers = std::min<std::size_t>(threads > 1 ? threads - 1 : 0, slots_.size() / 4);
    try {
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the checking thread parses what is left itself.
    }
}

ContentPrefetch::~ContentPrefetch() {
    finish();
}

bool ContentPrefetch::claim(Slot& slot) {
    int expected = kWaiting;
    return slot.state.compare_exchange_strong(expected, kParsing, std::memory_order_acq_rel);
}

void ContentPrefetch::parse(Slot& slot) {
    PrefetchedFile& f = slot.file;
    try {
        std::optional<std::string> text = source_.read(slot.path, f.why);
        if (text) {
            f.readable = true;
            f.value = parseContentJson(*text, slot.path, f.errors);
            if (contentFileKind(slot.path) == ContentFileKind::Other)
                f.text = std::move(*text);
        }
    } catch (const std::exception& e) {
        // Out of memory on a huge file: the file is refused, not the whole run.
        f = PrefetchedFile();
        f.why = std::string("the file cannot be read (") + e.what() + ")";
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.state.store(kDone, std::memory_order_release);
    }
    done_.notify_all();
}

void ContentPrefetch::work() {
    for (;;) {
        std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= slots_.size())
            return;
        if (claim(*slots_[i]))
            parse(*slots_[i]);
    }
}

const PrefetchedFile* ContentPrefetch::get(std::string_view path) {
    auto it = index_.find(path);
    if (it == index_.end())
        return nullptr;
    Slot& slot = *slots_[it->second];
    if (slot.state.load(std::memory_order_acquire) != kDone) {
        if (claim(slot)) {
            parse(slot);
        } else {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [&] { return slot.state.load(std::memory_order_acquire) == kDone; });
        }
    }
    return &slot.file;
}

void ContentPrefetch::finish() {
    // Nothing left to start once the cursor is past the end; workers finish what they hold.
    next_.store(slots_.size(), std::memory_order_relaxed);
    for (std::thread& t : workers_)
        if (t.joinable())
            t.join();
    workers_.clear();
}

} // namespace engine
