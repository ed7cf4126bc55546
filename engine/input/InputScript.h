// Scripted input and recordings, one JSON object per line. A script gives, per frame or per
// time, the stick vector, named screen-button presses and raw touches; a recording is a
// script that also holds the seed, the scene, the screen size and every frame's time step,
// so that playing it back reproduces the run. The format is described in the README.
#pragma once

#include "engine/input/Input.h"

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class InputScript : public InputSource {
public:
    // Reads a file; false with "file:line: reason" on the first problem.
    bool load(const std::string& path, std::string& error);
    bool parse(std::istream& in, const std::string& name, std::string& error);

    // From the header line, when the script has one.
    std::optional<std::uint64_t> seed;
    std::optional<std::string> scene;
    std::optional<int> width, height;
    // Number of frames the recording covers ({"end": N}).
    std::optional<std::int64_t> end;

    // The frames the script needs: `end`, else one past its last frame entry.
    std::int64_t length() const;
    // The recorded time step of a frame, else `fallback`.
    float frameTime(std::int64_t frame, float fallback) const;

    void pump(Input& input) override;

private:
    struct Entry {
        bool byTime = false;
        std::int64_t frame = 0;
        double time = 0;
        std::optional<float> dt;
        std::vector<FingerEvent> fingers;
        std::optional<Vec2> stick;
        std::vector<std::string> presses;
        std::vector<NavAction> nav;
        std::optional<InputDevice> device;
    };
    void feed(Input& input, const Entry& e);

    std::vector<Entry> byFrame_, byTime_;
    std::vector<std::pair<std::int64_t, float>> dts_; // sorted by frame
    std::size_t nextFrame_ = 0, nextTime_ = 0;
};

// Writes what every frame received, in the script format, flushing each line so a crash
// still leaves the run up to the crash.
class InputRecorder {
public:
    struct Header {
        std::uint64_t seed = 1;
        std::string scene;
        int width = 0, height = 0;
    };
    bool open(const std::string& path, const Header& header, std::string& error);
    void write(const FrameInput& frame);
    // Writes the end marker; called once the run stops.
    void finish(std::int64_t frames);
    bool isOpen() const { return out_.is_open(); }
    bool failed() const { return failed_; }

private:
    std::ofstream out_;
    bool failed_ = false;
};

} // namespace engine
