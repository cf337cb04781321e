// The kill -9 storm: a child process saves day notes in a loop through the
// app's write rule on a file store; the parent kills it with SIGKILL at
// random moments (seeded), again and again on the same store. After each
// kill the parent checks that
// - the store opens,
// - every day the index lists has a whole value (eight fields),
// - every save the child had seen return before it died is there: the value
//   it stored, or the one save it was in the middle of, which may have
//   landed.
// It prints the figures and fails on any inconsistency or loss.
//
//   nm_kill_storm [--kills N] [--seed S]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "model/DayIndex.h"
#include "model/DayKey.h"
#include "model/DayRecord.h"
#include "store/KeyValueStore.h"

namespace fs = std::filesystem;
using namespace nm;

namespace {

constexpr int kLongestLifeMs = 120;  // a child lives up to this long

struct Save {
    std::string key, value;
};

// The child: opens the store and saves until it is killed. Before each save
// it says "B key value", after it "D"; lines are shorter than PIPE_BUF, so
// each arrives whole.
[[noreturn]] void saveUntilKilled(const std::string& file, int out, unsigned seed) {
    auto say = [out](const std::string& line) {
        std::string l = line + "\n";
        if (::write(out, l.data(), l.size()) != ssize_t(l.size())) _exit(4);
    };
    auto opened = KeyValueStore::open(file);
    if (!opened) {
        say("F " + opened.error());
        _exit(3);
    }
    KeyValueStore& store = **opened;
    std::mt19937 random(seed);
    for (int n = 0;; ++n) {
        // 336 days: many first saves (index and value), many saved again.
        std::string key = dayKeyOf(1 + int(random() % 28), 1 + int(random() % 12), 2016);
        auto field = static_cast<DayField>(random() % 7);
        std::string text = std::to_string(seed);
        text += 'n';
        text += std::to_string(n);
        // As the day note screen does: load once, then write the change.
        DayRecord record = loadDay(store, key);
        DayRecord next = record.isEmpty() ? DayRecord::withField(field, text) : record;
        next.setField(field, text);
        say("B " + key + " " + next.storedValue());
        if (!writeDayChange(store, key, record, field, text)) {
            say("E");
            _exit(5);
        }
        say("D");
    }
}

struct Figures {
    int kills = 0, opens = 0, inconsistencies = 0, losses = 0, saves = 0;
};

// Reads what the child said until `deadline`, or until it closed the pipe.
// Returns false at end of file.
bool readUntil(int fd, std::string& pending, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (ready <= 0) return true;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        pending.append(buf, std::size_t(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 30;
    unsigned seed = 11;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--kills") == 0) kills = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--seed") == 0) seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    }
    std::string pattern = (fs::temp_directory_path() / "nm-kill-storm-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    const fs::path dir = pattern;
    const std::string file = (dir / "ninemoons.db").string();

    std::mt19937 random(seed);
    std::map<std::string, std::string> seen;  // day key -> the value its last seen save stored
    Figures f;
    auto problem = [](int& count, const std::string& what) {
        ++count;
        std::fprintf(stderr, "kill storm: %s\n", what.c_str());
    };

    for (int round = 0; round < kills; ++round) {
        int fds[2];
        if (pipe(fds) != 0) return 2;
        pid_t child = fork();
        if (child < 0) return 2;
        if (child == 0) {
            ::close(fds[0]);
            saveUntilKilled(file, fds[1], seed * 1000 + unsigned(round));
        }
        ::close(fds[1]);

        // Kill at a random moment: some while the store is being opened or
        // made, most in the middle of saves.
        std::string said;
        auto lifetime = std::chrono::milliseconds(random() % kLongestLifeMs);
        bool open = readUntil(fds[0], said, std::chrono::steady_clock::now() + lifetime);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (open) open = readUntil(fds[0], said, std::chrono::steady_clock::now() + std::chrono::seconds(5));
        ::close(fds[0]);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            problem(f.inconsistencies, "the saver ended by itself (status " + std::to_string(status) + "): " + said);
        ++f.kills;

        // What the child saw: every save that returned, and the one it was
        // in the middle of.
        std::optional<Save> inFlight;
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("B ", 0) == 0 && line.find(' ', 2) != std::string::npos) {
                std::size_t space = line.find(' ', 2);
                inFlight = Save{line.substr(2, space - 2), line.substr(space + 1)};
            } else if (line == "D" && inFlight) {
                seen[inFlight->key] = inFlight->value;
                inFlight.reset();
                ++f.saves;
            } else if (line.rfind("F ", 0) == 0 || line == "E") {
                problem(f.inconsistencies, "the saver failed: " + line);
            }
        }

        auto opened = KeyValueStore::open(file);
        if (!opened) {
            problem(f.inconsistencies, "the store does not open: " + opened.error());
            continue;
        }
        ++f.opens;
        KeyValueStore& store = **opened;
        DayIndex index = DayIndex::load(store);
        for (const std::string& key : index.keys()) {
            std::string value = storedDayValue(store, key);
            DayRecord record = DayRecord::fromStoredValue(value);
            if (record.isEmpty() || record.storedValue() != value)
                problem(f.inconsistencies, "listed day " + key + " holds '" + value + "'");
        }
        if (inFlight && index.contains(inFlight->key) && storedDayValue(store, inFlight->key) == inFlight->value)
            seen[inFlight->key] = inFlight->value;  // it landed before the kill
        for (const auto& [key, value] : seen) {
            if (!index.contains(key)) problem(f.losses, "day " + key + " is no longer listed");
            else if (storedDayValue(store, key) != value)
                problem(f.losses, "day " + key + " holds '" + storedDayValue(store, key) + "', not '" + value + "'");
        }
    }
    fs::remove_all(dir);

    std::printf("kill storm (seed %u): %d kills, %d opens, %d inconsistencies, %d losses; %d saves seen, %zu days\n",
                seed, f.kills, f.opens, f.inconsistencies, f.losses, f.saves, seen.size());
    bool enough = f.saves >= kills;  // the kills fell among saves, not only before them
    if (!enough) std::fprintf(stderr, "kill storm: too few saves to judge\n");
    return f.inconsistencies == 0 && f.losses == 0 && f.opens == f.kills && enough ? 0 : 1;
}
