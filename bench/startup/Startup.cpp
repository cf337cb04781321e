// bench/startup: what ninemoons costs from process start to its first
// presented frame, in resident memory on home, and while idle on a static
// screen, each against a bare SDL2 program doing the least it can
// (BareSdl.cpp).
//
//   build/bench/startup/nm_bench_startup build/ninemoons build/bench/startup/nm_bare_sdl [runs] [idle-seconds] [dir]
//
// The stores live in a fresh folder under `dir` (default /tmp); a folder on
// a RAM disk (/dev/shm) shows the start-up without the cost of syncing the
// store to a disk.
//
// Start-up, three cases, headless at 432 × 936 like the bare program:
//   first run      a fresh data folder (lock, home, first-run setup);
//   home, 30       a returning user with a pregnancy and 30 days of notes;
//   home, 3,650    ten years of daily notes.
// The home cases keep their data folders from run to run, so they start, as
// a returning user does, with the pictures kept by the run before
// (toolkit/PictureFiles.h); a first run has none and keeps them.
// Each case runs the two programs in turn, A B A B ..., and prints the
// medians and the median of the pairwise ratios ninemoons ÷ bare.
//
// Memory: the peak resident size (VmHWM) on home at 1080 × 2340 against the
// bare program's at the same size.
//
// Idle: a windowed ninemoons on home and a windowed bare program that blocks
// in SDL_WaitEvent, each under its own Xvfb, CPU time read in nanoseconds
// from the scheduler (/proc/PID/task/*/schedstat) over `idle-seconds`
// (default 30) after the first frame. Skipped, with a note, when Xvfb is
// not installed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ReturningUser.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int readFd = -1;
};

// Starts `args` with a pipe for its first-frame byte, its output thrown
// away, and `extraEnv` on top of this process's environment (any SDL_
// variables of ours replaced).
Child spawnWithPipe(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<std::string> envs = extraEnv;
    envs.push_back("NM_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("NM_FIRST_FRAME_FD=", 0) == 0 || s.rfind("SDL_", 0) == 0) continue;
        if (s.rfind("DISPLAY=", 0) == 0) continue;
        envs.push_back(s);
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

const std::vector<std::string> kHeadlessEnv = {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};

bool waitFirstFrame(Child& c) {
    char b;
    ssize_t n = read(c.readFd, &b, 1);
    close(c.readFd);
    c.readFd = -1;
    return n == 1;
}

void stop(Child& c) {
    if (c.pid < 0) return;
    kill(c.pid, SIGTERM);
    int status;
    waitpid(c.pid, &status, 0);
    c.pid = -1;
}

// Milliseconds from spawn to the child's first-frame byte; -1 when it
// never came.
double timeToFirstFrame(const std::vector<std::string>& args) {
    auto start = Clock::now();
    Child c = spawnWithPipe(args, kHeadlessEnv);
    if (c.pid < 0) return -1;
    bool shown = waitFirstFrame(c);
    auto end = Clock::now();
    stop(c);
    return shown ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A number in /proc/PID/status ("VmHWM:   40123 kB"), in kB.
long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    return -1;
}

// Time on a CPU (ns) and times scheduled in, summed over the threads of a
// process.
struct CpuUse {
    long long ns = -1, runs = 0;
};
CpuUse cpuUse(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    CpuUse total{0, 0};
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        long long ns = 0, waited = 0, runs = 0;
        if (in >> ns >> waited >> runs) {
            total.ns += ns;
            total.runs += runs;
        }
    }
    closedir(d);
    return total;
}

std::string makeTempDir(const std::string& under, const char* name) {
    std::string tmpl = under + "/" + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

// A returning user's store (common/ReturningUser.h) in `dir`.
bool prepareStore(const std::string& dir, int days) {
    auto opened = nm::KeyValueStore::open(dir + "/ninemoons.db");
    nm::Status written = opened ? nmbench::writeReturningUser(**opened, days) : nm::Status(nm::Failure{opened.error()});
    if (!written) std::fprintf(stderr, "startup: %s\n", written.error().c_str());
    return bool(written);
}

struct Pairs {
    std::vector<double> app, bare, ratio;
};

void printCase(const char* name, const Pairs& p) {
    std::printf("  %-26s ninemoons %6.1f ms   bare SDL2 %5.1f ms   ratio %5.2f\n", name, median(p.app),
                median(p.bare), median(p.ratio));
}

void startupCases(const std::string& app, const std::string& bare, const std::string& work, int runs) {
    std::string home30 = makeTempDir(work, "home30"), home3650 = makeTempDir(work, "home3650");
    if (!prepareStore(home30, 30) || !prepareStore(home3650, 3650)) return;
    std::vector<std::string> bareArgs = {bare};
    struct Case {
        const char* name;
        std::function<std::string()> dataDir;
        Pairs pairs;
    } cases[] = {
        {"first run (fresh store)", [&] { return makeTempDir(work, "fresh"); }, {}},
        {"home, 30 notes", [&] { return home30; }, {}},
        {"home, 3,650 notes", [&] { return home3650; }, {}},
    };
    // Warm the file cache for every program and store first.
    timeToFirstFrame(bareArgs);
    for (auto& c : cases) timeToFirstFrame({app, "--headless", "--data-dir", c.dataDir()});
    for (int i = 0; i < runs; ++i) {
        for (auto& c : cases) {
            double a = timeToFirstFrame({app, "--headless", "--data-dir", c.dataDir()});
            double b = timeToFirstFrame(bareArgs);
            if (a < 0 || b <= 0) continue;
            c.pairs.app.push_back(a);
            c.pairs.bare.push_back(b);
            c.pairs.ratio.push_back(a / b);
        }
    }
    std::printf("start-up to the first frame, 432 x 936 headless (medians of %d pairs):\n", runs);
    for (auto& c : cases) printCase(c.name, c.pairs);
}

// Peak resident memory (kB) of a program once its first frame is up and it
// has settled for a moment.
long peakResidentKb(const std::vector<std::string>& args) {
    Child c = spawnWithPipe(args, kHeadlessEnv);
    if (c.pid < 0 || !waitFirstFrame(c)) {
        stop(c);
        return -1;
    }
    usleep(300000);  // anything the first frames leave to do afterwards
    long kb = statusKb(c.pid, "VmHWM:");
    stop(c);
    return kb;
}

void memoryCase(const std::string& app, const std::string& bare, const std::string& work, int runs) {
    std::string home = makeTempDir(work, "memory");
    if (!prepareStore(home, 30)) return;
    std::vector<double> a, b;
    for (int i = 0; i < std::max(3, runs / 3); ++i) {
        a.push_back(double(peakResidentKb({app, "--headless", "--size", "1080x2340", "--data-dir", home})));
        b.push_back(double(peakResidentKb({bare, "--size", "1080", "2340", "--stay"})));
    }
    double ma = median(a) / 1024, mb = median(b) / 1024;
    std::printf("peak resident memory on home, 1080 x 2340: ninemoons %.1f MB, bare SDL2 %.1f MB, ratio %.2f\n", ma,
                mb, mb > 0 ? ma / mb : 0);
}

std::string findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string full = dir + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

// An X server of its own for one measurement; its display number is read
// from the server itself (-displayfd), so parallel runs never collide.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    explicit Xvfb(const std::string& program) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0) display = ":" + std::string(buf, std::strcspn(buf, "\n"));
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
    }
};

// What a windowed program uses over `seconds` once its first frame is up;
// ns -1 when it could not be measured.
CpuUse idleCpu(const std::string& xvfb, const std::vector<std::string>& args, double seconds) {
    Xvfb server(xvfb);
    if (server.display.empty()) return {};
    Child c = spawnWithPipe(args, {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    if (c.pid < 0 || !waitFirstFrame(c)) {
        stop(c);
        return {};
    }
    usleep(1000000);  // the server settles its first exposes
    CpuUse before = cpuUse(c.pid);
    usleep(useconds_t(seconds * 1e6));
    CpuUse after = cpuUse(c.pid);
    stop(c);
    if (before.ns < 0 || after.ns < 0) return {};
    return {after.ns - before.ns, after.runs - before.runs};
}

void idleCase(const std::string& app, const std::string& bare, const std::string& work, double seconds) {
    std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty()) {
        std::printf("idle on a static screen: skipped (needs Xvfb, Debian package xvfb)\n");
        return;
    }
    std::string home = makeTempDir(work, "idle");
    if (!prepareStore(home, 30)) return;
    CpuUse a = idleCpu(xvfb, {app, "--size", "432x936", "--data-dir", home}, seconds);
    CpuUse b = idleCpu(xvfb, {bare, "--window", "432", "936"}, seconds);
    if (a.ns < 0 || b.ns < 0) {
        std::printf("idle on a static screen: could not be measured (Xvfb or a window did not start)\n");
        return;
    }
    std::printf("idle over %.0f s on a static screen, windowed under Xvfb: ninemoons %.6f s CPU in %lld "
                "wake-ups, bare SDL2 (SDL_WaitEvent) %.6f s in %lld wake-ups, ",
                seconds, a.ns / 1e9, a.runs, b.ns / 1e9, b.runs);
    if (b.ns > 0) std::printf("ratio %.2f\n", double(a.ns) / double(b.ns));
    else if (a.ns == 0) std::printf("ratio 0/0: neither woke up\n");
    else std::printf("ratio: ninemoons woke, bare did not\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NINEMOONS BARE_SDL [runs] [idle-seconds] [dir]\n", argv[0]);
        return 2;
    }
    std::string app = argv[1], bare = argv[2];
    int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
    double idleSeconds = argc > 4 ? std::atof(argv[4]) : 30;
    std::string work = makeTempDir(argc > 5 ? argv[5] : "/tmp", "nm-bench");
    if (work.empty()) return 1;

    startupCases(app, bare, work, runs);
    memoryCase(app, bare, work, runs);
    if (idleSeconds > 0) idleCase(app, bare, work, idleSeconds);

    std::string rm = "rm -rf '" + work + "'";
    [[maybe_unused]] int rc = std::system(rm.c_str());
    return 0;
}
