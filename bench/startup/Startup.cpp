// bench/startup: what ninemoons costs from process start to its first
// presented frame, in resident memory on home, on a calendar drag, and while
// idle on a static screen, each against a bare SDL2 program doing the least
// it can (BareSdl.cpp) at the same size.
//
//   build/bench/startup/nm_bench_startup build/ninemoons build/bench/startup/nm_bare_sdl [runs] [idle-seconds] [dir]
//       [--frames build/bench/frames/nm_bench_frames]
//
// The stores live in a fresh folder under `dir` (default /tmp); a folder on
// a RAM disk (/dev/shm) shows the start-up without the cost of syncing the
// store to a disk.
//
// Start-up, headless, each against the bare program at its own size:
//   returning user    a pregnancy and 30 days of notes, home; at 432 × 936 and
//                     1080 × 2340 with the pictures kept by the run before
//                     (warm, platform/PictureFiles.h), and at 1080 × 2340 with
//                     them removed before each run (cold: the first start
//                     after an update);
//   first run         a fresh data folder each run (lock, home, first-run
//                     setup), at both sizes;
//   home, 3,650       ten years of daily notes, warm (no goal; for scale).
// Each round runs ours and the bare program in turn, the order swapped every
// round, and each row prints the medians, the median of the pairwise ratios
// ours ÷ bare with their lowest and highest, and its goal, met or not.
//
// Memory: the peak resident size (VmHWM) on home at 1080 × 2340, paired with
// the bare program's at the same size.
//
// Drag: with --frames, the calendar drag frame at 1080 × 2340 from the frames
// bench (bench/frames), its median and worst against a bare frame of the
// same size timed in the same rounds.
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
#include <filesystem>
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

// Figures of one row, paired: ours and the bare program's, round by round.
struct Pairs {
    std::vector<double> app, bare, ratio;
    void add(double a, double b) {
        if (a < 0 || b <= 0) return;
        app.push_back(a);
        bare.push_back(b);
        ratio.push_back(a / b);
    }
};

double lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// "2.31x (2.05-2.90)": the median of the ratios and their spread.
std::string ratioText(const std::vector<double>& ratios) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2f)", median(ratios), lowest(ratios), highest(ratios));
    return text;
}

// What a row is held to: its ratio (ours ÷ bare) or our figure itself.
struct Goal {
    enum class Of { None, Ratio, Figure } of = Of::None;
    double limit = 0;
};

// One row of the table: the medians, the median of the pairwise ratios with
// their spread, and the goal with whether the median meets it.
void printRow(const char* name, const Pairs& p, const char* unit, Goal goal) {
    if (p.ratio.empty()) {
        std::printf("  %-46s could not be measured\n", name);
        return;
    }
    char goalText[32] = "";
    bool met = true;
    if (goal.of == Goal::Of::Ratio) {
        std::snprintf(goalText, sizeof goalText, "<= %.1fx", goal.limit);
        met = median(p.ratio) <= goal.limit;
    } else if (goal.of == Goal::Of::Figure) {
        std::snprintf(goalText, sizeof goalText, "<= %g %s", goal.limit, unit);
        met = median(p.app) <= goal.limit;
    }
    std::printf("  %-46s %7.1f %-2s %7.1f %-2s  %-20s  %-10s %s\n", name, median(p.app), unit, median(p.bare), unit,
                ratioText(p.ratio).c_str(), goalText, goal.of == Goal::Of::None ? "" : met ? "met" : "NOT MET");
}

// The data folders of the cases: a returning user's store, kept from run
// to run with the pictures its runs keep (warm), or with them removed
// before each run (cold: the first start after an update); or a fresh
// folder for each run (a first run).
struct StartCase {
    const char* name;
    int width, height;
    enum class Data { Kept, KeptCold, Fresh } data;
    int days;  // notes of the returning user
    Goal goal;
    std::string dir;
    Pairs pairs;
};

std::string sizeArg(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

double startOnce(const std::string& app, StartCase& c, const std::string& work) {
    std::string dir = c.dir;
    if (c.data == StartCase::Data::Fresh) dir = makeTempDir(work, "fresh");
    if (c.data == StartCase::Data::KeptCold) {
        std::error_code ec;
        std::filesystem::remove_all(dir + "/pictures", ec);
    }
    double ms = dir.empty() ? -1
                            : timeToFirstFrame({app, "--headless", "--size", sizeArg(c.width, c.height), "--data-dir",
                                                dir});
    if (c.data == StartCase::Data::Fresh && !dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);  // its pictures alone are megabytes
    }
    return ms;
}

void startupCases(const std::string& app, const std::string& bare, const std::string& work, int runs) {
    using D = StartCase::Data;
    constexpr auto kRatio = Goal::Of::Ratio;
    StartCase cases[] = {
        {"returning user (home, 30 notes) 432x936 warm", 432, 936, D::Kept, 30, {kRatio, 2.0}, {}, {}},
        {"the same, 1080x2340 warm", 1080, 2340, D::Kept, 30, {kRatio, 2.5}, {}, {}},
        {"the same, 1080x2340 cold (pictures removed)", 1080, 2340, D::KeptCold, 30, {kRatio, 3.5}, {}, {}},
        {"first run (setup screen) 432x936", 432, 936, D::Fresh, 0, {kRatio, 2.0}, {}, {}},
        {"first run (setup screen) 1080x2340", 1080, 2340, D::Fresh, 0, {kRatio, 2.0}, {}, {}},
        {"home, 3,650 notes, 432x936 warm", 432, 936, D::Kept, 3650, {}, {}, {}},
    };
    for (auto& c : cases) {
        if (c.data == D::Fresh) continue;
        c.dir = makeTempDir(work, "home");
        if (!prepareStore(c.dir, c.days)) return;
    }
    // Warm the page cache for every program and store, and keep the
    // pictures of the warm cases.
    for (auto& c : cases) {
        startOnce(app, c, work);
        timeToFirstFrame({bare, "--size", std::to_string(c.width), std::to_string(c.height)});
    }
    for (int i = 0; i < runs; ++i) {
        for (auto& c : cases) {
            std::vector<std::string> bareArgs = {bare, "--size", std::to_string(c.width), std::to_string(c.height)};
            // In turn, the order swapped every round: a machine that slows
            // down or speeds up weighs on both alike.
            double a = -1, b = -1;
            if (i % 2 == 0) {
                a = startOnce(app, c, work);
                b = timeToFirstFrame(bareArgs);
            } else {
                b = timeToFirstFrame(bareArgs);
                a = startOnce(app, c, work);
            }
            c.pairs.add(a, b);
        }
    }
    for (auto& c : cases) printRow(c.name, c.pairs, "ms", c.goal);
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
    std::vector<std::string> appArgs = {app, "--headless", "--size", "1080x2340", "--data-dir", home};
    peakResidentKb(appArgs);  // its pictures kept, as a returning user's are
    Pairs p;
    for (int i = 0; i < std::max(3, runs / 3); ++i) {
        double a = double(peakResidentKb(appArgs)) / 1024;
        double b = double(peakResidentKb({bare, "--size", "1080", "2340", "--stay"})) / 1024;
        p.add(a, b);
    }
    printRow("peak memory, home 1080x2340", p, "MB", {Goal::Of::Figure, 40});
}

// The calendar drag, measured in its own process by the frames bench (a
// frame is timed from the touch that moves the calendar to its present,
// against a bare frame of the same size in the same rounds).
void dragCase(const std::string& frames, int rounds) {
    if (frames.empty()) return;
    std::string command = "'" + frames + "' --calendar-drag " + std::to_string(rounds);
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return;
    double med = 0, worst = 0, bareMed = 0, ratio = 0, low = 0, high = 0;
    char line[256];
    int got = 0;
    while (std::fgets(line, sizeof line, out))
        if (std::sscanf(line, "calendar-drag %lf %lf %lf %lf %lf %lf", &med, &worst, &bareMed, &ratio, &low, &high) ==
            6)
            got = 6;
    pclose(out);
    if (got != 6) {
        std::printf("  %-46s could not be measured\n", "calendar drag frame 1080x2340");
        return;
    }
    char ratios[48];
    std::snprintf(ratios, sizeof ratios, "%.2fx (%.2f-%.2f)", ratio, low, high);
    std::printf("  %-46s %7.2f ms %7.2f ms  %-20s  %-10s %s\n", "calendar drag frame 1080x2340, median", med, bareMed,
                ratios, "<= 2.0 ms", med <= 2.0 ? "met" : "NOT MET");
    std::printf("  %-46s %7.2f ms %10s  %-20s  %-10s %s\n", "calendar drag frame 1080x2340, worst", worst, "", "",
                "<= 5 ms", worst <= 5.0 ? "met" : "NOT MET");
}

std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    double one = -1, five = -1;
    in >> one >> five;
    char text[96];
    std::snprintf(text, sizeof text, "%ld cores, load average %.1f (1 min) %.1f (5 min)", sysconf(_SC_NPROCESSORS_ONLN),
                  one, five);
    return text;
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
    // Two programs first, then the optional figures in order, and
    // --frames PATH anywhere after them.
    std::vector<std::string> positional;
    std::string frames;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = argv[++i];
        else positional.push_back(argv[i]);
    }
    if (positional.size() < 2) {
        std::fprintf(stderr, "usage: %s NINEMOONS BARE_SDL [runs] [idle-seconds] [dir] [--frames FRAMES_BENCH]\n",
                     argv[0]);
        return 2;
    }
    std::string app = positional[0], bare = positional[1];
    int runs = positional.size() > 2 ? std::max(1, std::atoi(positional[2].c_str())) : 21;
    double idleSeconds = positional.size() > 3 ? std::atof(positional[3].c_str()) : 30;
    std::string work = makeTempDir(positional.size() > 4 ? positional[4] : "/tmp", "nm-bench");
    if (work.empty()) return 1;

    std::printf("ninemoons against a bare SDL2 program presenting one frame at the same size, headless,\n"
                "%d rounds of pairs run in turn; ratio: the median of the pairs' ratios (lowest-highest)\n"
                "machine at the start: %s\n",
                runs, machineLoad().c_str());
    std::printf("  %-46s %10s %10s  %-20s  %s\n", "", "ninemoons", "bare SDL2", "ratio (spread)", "goal");
    startupCases(app, bare, work, runs);
    memoryCase(app, bare, work, runs);
    dragCase(frames, std::max(3, runs / 3));
    std::printf("machine at the end: %s\n", machineLoad().c_str());
    if (idleSeconds > 0) idleCase(app, bare, work, idleSeconds);

    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return 0;
}
