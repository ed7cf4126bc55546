/*
 * Turns JSON lines into input for the engine, and writes what frames received as lines of the same
 * form. InputScript's parse sorts entries into two lists, one by frame and one by time, and
 * collects the time steps of frames in a third. pump then walks the first two lists with cursors
 * that just move forward, handing due entries to Input through feed, so parse has to come before
 * pump, length and frameTime. InputRecorder works the other way: open writes the header, write
 * adds a line per call, and finish adds the end marker and closes the file. Both sides take the
 * names of touch phases, moves and devices from shared functions, which keeps a recording readable
 * as a script.
 */
#include "engine/input/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace engine {

using nlohmann::json;

namespace {

// Tests the type before get, which throws on a value that is not a number. out is already written
// when the finite test fails, so callers use it only after true.
bool number(const json& v, double& out) {
    if (!v.is_number())
        return false;
    out = v.get<double>();
    return std::isfinite(out);
}

// out stays untouched unless both parts are finite numbers.
bool vec2(const json& v, Vec2& out) {
    double x, y;
    if (!v.is_array() || v.size() != 2 || !number(v[0], x) || !number(v[1], y))
        return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Compares with the names that InputRecorder::write puts out, so the two cannot drift apart. An
// unknown name gives nullopt.
std::optional<FingerAction> actionNamed(const std::string& s) {
    for (auto a : {FingerAction::Down, FingerAction::Move, FingerAction::Up, FingerAction::Cancel})
        if (s == fingerActionName(a))
            return a;
    return std::nullopt;
}

} // namespace

// The folder test comes first because on some platforms a folder opens as a stream and fails only
// at the first read. With ec the test does not throw; if it fails it counts as "not a folder", and
// opening the file reports the problem.
bool InputScript::load(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read the input script '" + path + "': it is a folder";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the input script '" + path + "' (" + std::strerror(errno) + ")";
        return false;
    }
    if (!parse(in, path, error))
        return false;
    // A read error looks like the end of the file to getline; it must not pass for a
    // shorter script.
    if (in.bad()) {
        error = "cannot read the input script '" + path + "': reading stopped with an error";
        return false;
    }
    return true;
}

// Stops at the first bad line, with entries of earlier lines already stored but not yet sorted, so
// after false the script is not fit to be played.
bool InputScript::parse(std::istream& in, const std::string& name, std::string& error) {
    // Lists and cursors start over together; a cursor kept from an earlier script would skip the
    // first entries of the new one.
    byFrame_.clear();
    byTime_.clear();
    dts_.clear();
    nextFrame_ = nextTime_ = 0;
    std::string line;
    std::size_t lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Blank lines and lines starting with # are skipped but still counted, so the number in an
        // error matches the file. The \r covers files with Windows line ends.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // The false turns exceptions off: bad JSON comes back as a discarded value, which becomes
        // an ordinary error with its line number.
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return fail("not a JSON object");

        // One of these keys makes the whole line a header, so a line with both "seed" and "frame"
        // fails with an unknown key.
        bool header = j.contains("seed") || j.contains("scene") || j.contains("screen");
        if (header) {
            for (auto& [k, v] : j.items()) {
                if (k == "seed") {
                    // The parser stores whole numbers without a minus sign as unsigned, so 7
                    // passes while -7 and 7.0 do not.
                    if (!v.is_number_unsigned())
                        return fail("\"seed\" must be a whole number 0 or more");
                    seed = v.get<std::uint64_t>();
                } else if (k == "scene") {
                    if (!v.is_string())
                        return fail("\"scene\" must be a string");
                    scene = v.get<std::string>();
                } else if (k == "screen") {
                    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() ||
                        !v[1].is_number_integer() || v[0].get<int>() <= 0 || v[1].get<int>() <= 0)
                        return fail("\"screen\" must be [width, height] in pixels");
                    width = v[0].get<int>();
                    height = v[1].get<int>();
                } else {
                    return fail("unknown key \"" + k + "\" in the header line");
                }
            }
            continue;
        }
        if (j.contains("end")) {
            if (j.size() != 1 || !j["end"].is_number_integer() || j["end"].get<std::int64_t>() < 0)
                return fail("\"end\" must stand alone with a frame count 0 or more");
            end = j["end"].get<std::int64_t>();
            continue;
        }

        Entry e;
        bool hasFrame = j.contains("frame"), hasTime = j.contains("time");
        // Equal means both or neither, and either case leaves it unclear which list the entry
        // belongs to.
        if (hasFrame == hasTime)
            return fail("each line needs exactly one of \"frame\" or \"time\"");
        for (auto& [k, v] : j.items()) {
            if (k == "frame") {
                if (!v.is_number_integer() || v.get<std::int64_t>() < 0)
                    return fail("\"frame\" must be a frame number 0 or more");
                e.frame = v.get<std::int64_t>();
            } else if (k == "time") {
                if (!number(v, e.time) || e.time < 0)
                    return fail("\"time\" must be seconds, 0 or more");
                e.byTime = true;
            } else if (k == "dt") {
                double dt;
                if (!number(v, dt) || dt < 0 || dt > 10)
                    return fail("\"dt\" must be seconds between 0 and 10");
                e.dt = static_cast<float>(dt);
            } else if (k == "joystick") {
                Vec2 s;
                if (!vec2(v, s) || std::fabs(s.x) > 1 || std::fabs(s.y) > 1)
                    return fail("\"joystick\" must be [x, y], each in -1..1");
                e.stick = s;
            } else if (k == "press") {
                if (v.is_string()) {
                    e.presses.push_back(v.get<std::string>());
                } else if (v.is_array()) {
                    for (auto& p : v) {
                        if (!p.is_string())
                            return fail("\"press\" must be a button name or a list of names");
                        e.presses.push_back(p.get<std::string>());
                    }
                } else {
                    return fail("\"press\" must be a button name or a list of names");
                }
            } else if (k == "nav") {
                // A single value is wrapped into a list of one, so "up" and ["up"] go through the
                // same loop.
                json list = v.is_array() ? v : json::array({v});
                for (auto& n : list) {
                    NavAction a;
                    if (!n.is_string() || !navActionFromName(n.get<std::string>(), a))
                        return fail("\"nav\" must be up, down, left, right, submit or back, "
                                    "or a list of them");
                    e.nav.push_back(a);
                }
            } else if (k == "device") {
                InputDevice d;
                if (!v.is_string() || !inputDeviceFromName(v.get<std::string>(), d))
                    return fail("\"device\" must be touch, keyboard, gamepad or shape-gamepad");
                e.device = d;
            } else if (k == "touch") {
                json list = v.is_array() ? v : json::array({v});
                for (auto& t : list) {
                    if (!t.is_object() || !t.contains("id") || !t.contains("phase"))
                        return fail(
                            "a touch needs \"id\", \"phase\" and, but for cancel, \"x\", \"y\"");
                    // Ids from kPressFingerBase up belong to the touches that Input makes from
                    // button presses; a scripted finger with such an id could be mistaken for one
                    // of them.
                    if (!t["id"].is_number_integer() || t["id"].get<int>() < 0 ||
                        t["id"].get<int>() >= Input::kPressFingerBase)
                        return fail("touch \"id\" must be a whole number 0.." +
                                    std::to_string(Input::kPressFingerBase - 1));
                    auto action = t["phase"].is_string()
                                      ? actionNamed(t["phase"].get<std::string>())
                                      : std::nullopt;
                    if (!action)
                        return fail(
                            "touch \"phase\" must be \"down\", \"move\", \"up\" or \"cancel\"");
                    FingerEvent fe{*action, t["id"].get<int>(), {}};
                    double x = 0, y = 0;
                    // A cancel skips this whole test, so its position stays 0, 0 even when the
                    // line gives "x" and "y".
                    if (*action != FingerAction::Cancel &&
                        (!t.contains("x") || !t.contains("y") || !number(t["x"], x) ||
                         !number(t["y"], y)))
                        return fail("touch needs \"x\" and \"y\" in pixels");
                    for (auto& [tk, tv] : t.items())
                        if (tk != "id" && tk != "phase" && tk != "x" && tk != "y")
                            return fail("unknown key \"" + tk + "\" in a touch");
                    fe.position = {static_cast<float>(x), static_cast<float>(y)};
                    e.fingers.push_back(fe);
                }
            } else {
                return fail("unknown key \"" + k + "\"");
            }
        }
        // This has to wait until the loop is done: the keys come in alphabetical order, so "dt" is
        // seen before "time" has set byTime.
        if (e.dt && e.byTime)
            return fail("\"dt\" belongs to a frame line, not a time line");
        // Copied out before the entry is moved away below. The entry itself still joins byFrame_,
        // so a line with nothing but "frame" and "dt" counts towards length().
        if (e.dt)
            dts_.push_back({e.frame, *e.dt});
        (e.byTime ? byTime_ : byFrame_).push_back(std::move(e));
    }
    auto byFrame = [](const Entry& a, const Entry& b) { return a.frame < b.frame; };
    // The sorts must be stable: a "down" and a "move" of one finger on the same frame have to
    // reach Input in the order of the file.
    std::stable_sort(byFrame_.begin(), byFrame_.end(), byFrame);
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    std::stable_sort(dts_.begin(), dts_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return true;
}

// The + 1 turns the last frame number into a count: a last entry on frame 41 gives 42. Entries by
// time are not counted, and a script without frame entries or "end" gives 0.
std::int64_t InputScript::length() const {
    if (end)
        return *end;
    std::int64_t n = 0;
    for (const Entry& e : byFrame_)
        n = std::max(n, e.frame + 1);
    return n;
}

float InputScript::frameTime(std::int64_t frame, float fallback) const {
    // Binary search, which relies on the sort in parse. With steps for frames 0 and 3, asking for
    // 2 lands on the item of frame 3, whose number differs, so the fallback is returned. If a
    // frame has two steps, the first in the file is used.
    auto it = std::lower_bound(dts_.begin(), dts_.end(), frame,
                               [](auto& p, std::int64_t f) { return p.first < f; });
    return it != dts_.end() && it->first == frame ? it->second : fallback;
}

// The groups go out in this fixed order, whatever the order of the keys in the line. A line
// without "joystick" or "device" makes no call for it, which is not the same as sending a zero
// stick.
void InputScript::feed(Input& input, const Entry& e) {
    for (const FingerEvent& f : e.fingers) {
        switch (f.action) {
        case FingerAction::Down:
            input.fingerDown(f.fingerId, f.position);
            break;
        case FingerAction::Move:
            input.fingerMove(f.fingerId, f.position);
            break;
        case FingerAction::Up:
            input.fingerUp(f.fingerId, f.position);
            break;
        case FingerAction::Cancel:
            input.fingerCancel(f.fingerId);
            break;
        }
    }
    if (e.device)
        input.useDevice(*e.device);
    if (e.stick)
        input.setStick(*e.stick);
    for (const std::string& p : e.presses)
        input.press(p);
    for (NavAction a : e.nav)
        input.navigate(a);
}

// Entries that are overdue are fed as well as those due now. With entries on frames 0, 2, 2 and 5,
// a pump at frame count 2 feeds all that remain up to 2 and leaves the cursor on 5.
void InputScript::pump(Input& input) {
    const Time& t = input.engine().time();
    while (nextFrame_ < byFrame_.size() && byFrame_[nextFrame_].frame <= t.frameCount)
        feed(input, byFrame_[nextFrame_++]);
    // The small margin absorbs rounding: ten steps of 0.1 added as doubles give
    // 0.9999999999999999, and without it an entry at time 1 would come a frame late.
    while (nextTime_ < byTime_.size() && byTime_[nextTime_].time <= t.realtime + 1e-9)
        feed(input, byTime_[nextTime_++]);
}

// Replaces a file already at that path. The header is flushed at once, so even a run that ends in
// its first frame leaves a readable start.
bool InputRecorder::open(const std::string& path, const Header& h, std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording '" + path + "' (" + std::strerror(errno) + ")";
        return false;
    }
    // ordered_json keeps the keys in the order given here, where plain json would sort them.
    nlohmann::ordered_json head = {
        {"seed", h.seed}, {"scene", h.scene}, {"screen", {h.width, h.height}}};
    out_ << head.dump() << '\n' << std::flush;
    return true;
}

// Does nothing before open or after finish. A frame without input still gets its line, because
// playback needs its dt.
void InputRecorder::write(const FrameInput& f) {
    if (!out_.is_open())
        return;
    nlohmann::ordered_json j = {{"frame", f.frame}, {"dt", f.dt}};
    if (!f.fingers.empty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const FingerEvent& e : f.fingers) {
            nlohmann::ordered_json t = {{"id", e.fingerId}, {"phase", fingerActionName(e.action)}};
            if (e.action != FingerAction::Cancel) {
                t["x"] = e.position.x;
                t["y"] = e.position.y;
            }
            list.push_back(std::move(t));
        }
        j["touch"] = std::move(list);
    }
    // Written on change alone, so a stick at rest adds nothing to the line, while a return to zero
    // is recorded as [0, 0].
    if (f.stickChanged)
        j["joystick"] = {f.stick.x, f.stick.y};
    if (!f.presses.empty())
        j["press"] = f.presses;
    if (!f.nav.empty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (NavAction a : f.nav)
            list.push_back(navActionName(a));
        j["nav"] = std::move(list);
    }
    if (f.device)
        j["device"] = inputDeviceName(*f.device);
    out_ << j.dump() << '\n' << std::flush;
    // The flag is kept rather than reported here, so the caller can ask failed() when it suits.
    if (!out_)
        failed_ = true;
}

// Passing 100 writes {"end":100}, which length() returns on playback. Closing also makes later
// calls of write and finish do nothing.
void InputRecorder::finish(std::int64_t frames) {
    if (!out_.is_open())
        return;
    out_ << nlohmann::ordered_json{{"end", frames}}.dump() << '\n';
    out_.close();
    // Tested after close, since closing writes out what is still buffered and may be the step that
    // fails.
    if (out_.fail())
        failed_ = true;
}

} // namespace engine
