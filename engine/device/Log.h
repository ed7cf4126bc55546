// The game's plain log: one line of text, no level. Goes to standard output unless a sink
// is installed (tests capture it).
#pragma once

#include <functional>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

void logLine(std::string_view line);
// Replaces where log lines go; an empty sink restores standard output. Returns the old one.
LogSink setLogSink(LogSink sink);

} // namespace engine
