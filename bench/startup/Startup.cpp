// bench/startup: how long ninemoons takes from process start to its first
// presented frame, and what it costs while idle on a static screen, each
// against a bare SDL2 program doing the least it can.
//
//   build/bench/startup/nm_bench_startup build/ninemoons build/bench/startup/nm_bare_sdl
//
// Prints medians of repeated runs and the ratios ninemoons ÷ bare.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int readFd = -1;
};

Child spawnWithPipe(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::string env = "NM_FIRST_FRAME_FD=" + std::to_string(fds[1]);
    std::vector<std::string> envs = {env, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("NM_FIRST_FRAME_FD=", 0) != 0 && s.rfind("SDL_", 0) != 0) envs.push_back(s);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    c.readFd = fds[0];
    return c;
}

// Milliseconds from spawn to the child's first-frame byte.
double timeToFirstFrame(const std::vector<std::string>& args) {
    auto start = Clock::now();
    Child c = spawnWithPipe(args);
    if (c.pid < 0) return -1;
    char b;
    ssize_t n = read(c.readFd, &b, 1);
    auto end = Clock::now();
    close(c.readFd);
    kill(c.pid, SIGTERM);
    int status;
    waitpid(c.pid, &status, 0);
    if (n != 1) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// CPU seconds (user + system) a child uses over `seconds` of idling after
// its first frame.
double idleCpu(const std::vector<std::string>& args, double seconds) {
    Child c = spawnWithPipe(args);
    if (c.pid < 0) return -1;
    char b;
    [[maybe_unused]] ssize_t n = read(c.readFd, &b, 1);
    close(c.readFd);
    auto readCpu = [&]() {
        // utime and stime of /proc/<pid>/stat, in clock ticks.
        std::string path = "/proc/" + std::to_string(c.pid) + "/stat";
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) return 0.0;
        char buf[2048];
        size_t len = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[len] = 0;
        char* p = std::strrchr(buf, ')');
        unsigned long ut = 0, st = 0;
        if (p) std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st);
        return double(ut + st) / double(sysconf(_SC_CLK_TCK));
    };
    double before = readCpu();
    usleep(useconds_t(seconds * 1e6));
    double after = readCpu();
    kill(c.pid, SIGTERM);
    int status;
    waitpid(c.pid, &status, 0);
    return after - before;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NINEMOONS BARE_SDL [runs] [idle-seconds]\n", argv[0]);
        return 2;
    }
    std::string app = argv[1], bare = argv[2];
    int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    double idleSeconds = argc > 4 ? std::atof(argv[4]) : 10;
    char dataDir[] = "/tmp/nm-bench-XXXXXX";
    if (!mkdtemp(dataDir)) return 1;

    std::vector<std::string> appArgs = {app, "--headless", "--data-dir", dataDir};
    std::vector<std::string> bareArgs = {bare};
    std::vector<double> a, b;
    timeToFirstFrame(appArgs);  // warm the file cache for both
    timeToFirstFrame(bareArgs);
    for (int i = 0; i < runs; ++i) {
        a.push_back(timeToFirstFrame(appArgs));
        b.push_back(timeToFirstFrame(bareArgs));
    }
    double ma = median(a), mb = median(b);
    std::printf("startup to first frame (median of %d): ninemoons %.1f ms, bare SDL2 %.1f ms, ratio %.2f\n", runs, ma,
                mb, mb > 0 ? ma / mb : 0);

    double ca = idleCpu(appArgs, idleSeconds);
    double cb = idleCpu({bare, "--idle"}, idleSeconds);
    std::printf("idle CPU over %.0f s on a static screen: ninemoons %.3f s, bare SDL2 loop at 0.02 s %.3f s, ratio %.2f\n",
                idleSeconds, ca, cb, cb > 0 ? ca / cb : 0);
    std::string rm = std::string("rm -rf ") + dataDir;
    [[maybe_unused]] int rc = std::system(rm.c_str());
    return 0;
}
