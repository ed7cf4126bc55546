#include "engine/device/Device.h"

#include "engine/core/Engine.h"
#include "engine/device/Log.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace engine::device {

std::string languageFromLocale(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return "Unknown";
    std::size_t end = locale.find_first_of("_.@-");
    std::string code(locale.substr(0, end));
    for (auto& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* code;
        const char* name;
    } kNames[] = {
        {"en", "English"},       {"fr", "French"},        {"it", "Italian"},
        {"el", "Greek"},         {"nl", "Dutch"},         {"da", "Danish"},
        {"fi", "Finnish"},       {"bg", "Bulgarian"},     {"ca", "Catalan"},
        {"et", "Estonian"},      {"de", "German"},        {"hu", "Hungarian"},
        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"pl", "Polish"},
        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"sk", "Slovak"},
        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
        {"sh", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"},
        {"bs", "SerboCroatian"}, {"cs", "Czech"},         {"ru", "Russian"},
        {"uk", "Ukrainian"},     {"ja", "Japanese"},      {"zh", "Chinese"},
        {"ko", "Korean"},        {"ar", "Arabic"},        {"tr", "Turkish"},
        {"he", "Hebrew"},        {"hi", "Hindi"},         {"id", "Indonesian"},
        {"vi", "Vietnamese"},    {"th", "Thai"},          {"nb", "Norwegian"},
        {"nn", "Norwegian"},     {"no", "Norwegian"},     {"is", "Icelandic"},
        {"af", "Afrikaans"},     {"eu", "Basque"},        {"be", "Belarusian"},
        {"fo", "Faroese"},
    };
    for (auto& n : kNames)
        if (code == n.code)
            return n.name;
    return "Unknown";
}

std::string systemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return languageFromLocale(v);
    return "Unknown";
}

bool isSafeLink(std::string_view url) {
    if (!(url.starts_with("https://") || url.starts_with("http://")) || url.size() > 2048)
        return false;
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`')
            return false;
    return true;
}

bool openLink(std::string_view url) {
    if (!isSafeLink(url)) {
        logLine("link refused: not a plain http(s) address");
        return false;
    }
    std::string u(url);
    char opener[] = "xdg-open";
    char* argv[] = {opener, u.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        logLine("link not opened: no xdg-open on this system");
        return false;
    }
    // The opener may take its time (it can start a browser and wait for it): it is reaped
    // by a thread of its own that waits on that one child only, so the frame goes on and
    // no other child's exit is taken away from whoever waits for it.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the finished opener stays a zombie until the game exits.
    }
    return true;
}

void quit(Engine& engine) {
    engine.requestQuit();
}

} // namespace engine::device
