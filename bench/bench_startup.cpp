// A whole run of the game, start to exit: the executable started headless for one frame of
// the sandbox or the menu scene, muted, and waited for. Everything is in the figure: the
// loading of the shared libraries, the content, the devices, the frame and the exit.
//
// RB_GAME_EXE=/path/to/ragdoll-brawl measures another build of the game (a side-by-side
// comparison runs this program once for each, alternately, pinned to the same processors).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string gameExecutable() {
    if (const char* exe = std::getenv("RB_GAME_EXE"); exe && *exe)
        return exe;
    return RB_GAME_EXE;
}

// Runs the game once with `args`; its exit status, or -1 when it could not start.
int runGame(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void oneFrame(benchmark::State& state, const char* scene) {
    const std::string exe = gameExecutable();
    // The run's settings in a folder of its own, so the player's are never touched.
    std::string dir = (std::filesystem::temp_directory_path() / "rb-bench-startup-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("cannot make a settings folder");
        return;
    }
    std::vector<std::string> args = {"--headless", "--frames",       "1",
                                     "--mute",     "--settings-dir", dir};
    if (scene) {
        args.push_back("--scene");
        args.push_back(scene);
    }
    for (auto _ : state) {
        if (int status = runGame(exe, args); status != 0) {
            state.SkipWithError(("the game exited with " + std::to_string(status)).c_str());
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_OneFrameRunSandbox(benchmark::State& state) {
    oneFrame(state, "sandbox");
}
BENCHMARK(BM_OneFrameRunSandbox)->Unit(benchmark::kMillisecond)->UseRealTime();

// The menu, where the game starts.
void BM_OneFrameRunMenu(benchmark::State& state) {
    oneFrame(state, nullptr);
}
BENCHMARK(BM_OneFrameRunMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
