/*
 * Sends log lines to one replaceable sink, or to standard output when it is empty.
 */
#include "engine/device/Log.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {
// Built on first use, so logging works even during static initialisation.
LogSink& sink() {
    static LogSink s;
    return s;
}
} // namespace

void logLine(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogSink setLogSink(LogSink s) {
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

} // namespace engine
