#include "app/Options.h"

#include <charconv>
#include <functional>

namespace app {

namespace {

struct Flag {
    const char* name;
    const char* arg; // nullptr when the flag takes no value
    const char* help;
    std::function<bool(Options&, const std::string&, std::string&)> apply;
};

template <class T> bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

const std::vector<Flag>& flags() {
    static const std::vector<Flag> table = {
        {"--help", nullptr, "show this help and exit",
         [](Options& o, const std::string&, std::string&) { return o.help = true; }},
        {"--version", nullptr, "show the version and exit",
         [](Options& o, const std::string&, std::string&) { return o.version = true; }},
        {"--headless", nullptr, "run without a window",
         [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--frames", "N", "stop after N frames",
         [](Options& o, const std::string& v, std::string& err) {
             long n = 0;
             if (!parseNumber(v, n) || n < 0) {
                 err = "--frames needs a whole number of frames, 0 or more, not '" + v + "'";
                 return false;
             }
             o.frames = n;
             return true;
         }},
        {"--seed", "S", "seed of the random generator (default 1)",
         [](Options& o, const std::string& v, std::string& err) {
             if (!parseNumber(v, o.seed)) {
                 err = "--seed needs a non-negative whole number, not '" + v + "'";
                 return false;
             }
             return true;
         }},
        {"--settings-dir", "DIR",
         "keep the saved settings in DIR (also RAGDOLL_BRAWL_SETTINGS_DIR)",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--settings-dir needs a folder";
                 return false;
             }
             o.settingsDir = v;
             return true;
         }},
        {"--check-content", nullptr,
         "check every file under the content folder, print all problems and exit",
         [](Options& o, const std::string&, std::string&) { return o.checkContent = true; }},
        {"--content", "DIR", "read the game's content from DIR instead of the built-in folder",
         [](Options& o, const std::string& v, std::string& err) {
             if (v.empty()) {
                 err = "--content needs a folder";
                 return false;
             }
             o.contentDir = v;
             return true;
         }},
    };
    return table;
}

} // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Flag* flag = nullptr;
        for (auto& f : flags())
            if (name == f.name)
                flag = &f;
        if (!flag) {
            error = "unknown option '" + args[i] + "' (see --help)";
            return false;
        }
        if (flag->arg && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = std::string(flag->name) + " needs a value " + flag->arg + " (see --help)";
                return false;
            }
            value = args[++i];
        } else if (!flag->arg && inlineValue) {
            error = std::string(flag->name) + " takes no value (see --help)";
            return false;
        }
        if (!flag->apply(out, value, error))
            return false;
    }
    return true;
}

std::string helpText() {
    std::string s = "Usage: ragdoll-brawl [options]\n\nA physics-driven stickman fighting game.\n\n"
                    "Options:\n";
    for (auto& f : flags()) {
        std::string left = std::string("  ") + f.name + (f.arg ? std::string(" ") + f.arg : "");
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        s += left + f.help + "\n";
    }
    return s;
}

} // namespace app
