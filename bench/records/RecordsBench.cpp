// Loading a day and marking a month's calendar with 0, 365 and 3,650 index
// entries (ten years of daily notes), on store files as the app keeps them.
// Both read the whole index; the marks must stay well under a frame (20 ms),
// also with the kinds of note that the calendar's dots show, which read
// every recorded day's value.
// After the runs the ratios of 3,650 entries to 0 are printed, and the first
// save of a day (index and value in one transaction) against SQLite's own
// single commit of one value on the same file (goal: at most 1.2x).
//
//   build/bench/records/nm_bench_records --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// A synced commit's time is the disk's: the figures of one run scatter, the
// medians of repetitions mixed in time (the second line) settle.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "model/CalendarMarks.h"
#include "model/Calendar.h"
#include "model/DayIndex.h"
#include "model/DayKey.h"
#include "model/DayRecord.h"
#include "model/NoteKinds.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

constexpr char kValue[] = "true|cramps|tired|36.60|55.20||a short note|0|";

// Where the benchmark's store files live while it runs.
const fs::path& benchFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "nm-bench-records-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::unique_ptr<nm::KeyValueStore> openFile(const std::string& name) {
    auto opened = nm::KeyValueStore::open((benchFolder() / name).string());
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::abort();
    }
    return std::move(*opened);
}

// A store file with `days` consecutive daily records from 1 January 2010.
std::unique_ptr<nm::KeyValueStore> storeWithDays(int days) {
    auto store = openFile("records-" + std::to_string(days) + ".db");
    std::string index;
    int day = 1, month = 1, year = 2010;
    for (int i = 0; i < days; ++i) {
        std::string key = nm::dayKeyOf(day, month, year);
        index += key + ',';
        (void)store->setString(key, kValue);
        if (++day > nm::daysInMonth(month, year)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    (void)nm::settings::setListNote(*store, index);
    return store;
}

nm::KeyValueStore& storeFor(int days) {
    static std::map<int, std::unique_ptr<nm::KeyValueStore>> stores;
    auto& store = stores[days];
    if (!store) store = storeWithDays(days);
    return *store;
}

// Loads a day that is not recorded: the whole index is scanned, as for most
// days a user opens.
void LoadDay(benchmark::State& state) {
    nm::KeyValueStore& store = storeFor(static_cast<int>(state.range(0)));
    const std::string key = nm::dayKeyOf(5, 3, 2030);
    for (auto _ : state) benchmark::DoNotOptimize(nm::loadDay(store, key));
}

// Loads the most recently recorded day (its entry is the last of the index).
void LoadRecordedDay(benchmark::State& state) {
    int days = static_cast<int>(state.range(0));
    nm::KeyValueStore& store = storeFor(days);
    std::vector<std::string> listed = nm::DayIndex::load(store).keys();
    const std::string key = listed.empty() ? nm::dayKeyOf(1, 1, 2010) : listed.back();
    for (auto _ : state) benchmark::DoNotOptimize(nm::loadDay(store, key));
}

// What the home calendar does for one month page: read the index, build the
// marks, ask for each of the 42 cells (days of this, the previous and the
// next month).
void MarkMonth(benchmark::State& state) {
    nm::KeyValueStore& store = storeFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nm::CalendarMarks marks = nm::DayIndex::load(store).marks();
        int marked = 0;
        for (int cell = 0; cell < 42; ++cell) marked += marks.isMarked(cell % 31 + 1, 3 + cell / 31);
        benchmark::DoNotOptimize(marked);
    }
}

// The marks with the kinds of note of the days a month page shows (the
// calendar's dots: March and the grey days of February and April), which
// reads those days' values as well as the index.
void MarkMonthWithKinds(benchmark::State& state) {
    nm::KeyValueStore& store = storeFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const nm::DayIndex index = nm::DayIndex::load(store);
        nm::CalendarMarks marks = index.marks();
        const std::vector<std::string> keys = index.keys();
        for (int month = 2; month <= 4; ++month) nm::addNoteKindsOfMonth(marks, store, keys, month);
        int dots = 0;
        for (int cell = 0; cell < 42; ++cell) dots += marks.kindsOn(cell % 31 + 1, 3 + cell / 31).bits();
        benchmark::DoNotOptimize(dots);
    }
}

// The marker rule read literally, once per cell, for comparison.
void MarkMonthPerCell(benchmark::State& state) {
    nm::KeyValueStore& store = storeFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string index = nm::settings::listNote(store);
        int marked = 0;
        for (int cell = 0; cell < 42; ++cell) {
            marked += nm::isMarkedByIndex(index, cell % 31 + 1, 3 + cell / 31);
        }
        benchmark::DoNotOptimize(marked);
    }
}

// The first save of a day on a year of notes: the index appended and the
// value stored, one synced commit. Each round starts from the same index.
void FirstSave(benchmark::State& state) {
    nm::KeyValueStore& store = storeFor(365);
    const std::string index = nm::settings::listNote(store);
    const std::string key = nm::dayKeyOf(5, 3, 2030);
    for (auto _ : state) {
        state.PauseTiming();
        (void)store.transaction([&]() -> nm::Status {
            if (nm::Status s = nm::settings::setListNote(store, index); !s) return s;
            return store.remove(key);
        });
        nm::DayRecord record;
        state.ResumeTiming();
        if (!nm::writeDayChange(store, key, record, nm::DayField::Symptoms, "cramps"))
            state.SkipWithError("the save failed");
    }
}

// The yardstick: SQLite itself committing one value into the same file, with
// the store's settings (WAL, synchronous FULL).
void SqliteCommit(benchmark::State& state) {
    nm::KeyValueStore& store = storeFor(365);
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_open(store.path().c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES('yardstick', 2, ?1)", -1,
                           &insert, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    long n = 0;
    for (auto _ : state) {
        std::string value = std::string(kValue) + std::to_string(++n);  // a new value each time
        sqlite3_bind_text(insert, 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

BENCHMARK(LoadDay)->Arg(0)->Arg(365)->Arg(3650);
BENCHMARK(LoadRecordedDay)->Arg(0)->Arg(365)->Arg(3650);
BENCHMARK(MarkMonth)->Arg(0)->Arg(365)->Arg(3650);
BENCHMARK(MarkMonthWithKinds)->Arg(0)->Arg(365)->Arg(3650);
BENCHMARK(MarkMonthPerCell)->Arg(0)->Arg(365)->Arg(3650);
BENCHMARK(FirstSave)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SqliteCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Prints every run as usual, then the time at 3,650 entries over the time at
// 0 for each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median stands for the runs.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_name.args.empty()) {
                m_commits[run.run_name.function_name] = run.GetAdjustedRealTime();
                continue;
            }
            m_times[run.run_name.function_name][std::stoi(run.run_name.args)] =
                run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-18s %12s %12s %12s %14s\n", "ratio", "0", "365", "3650", "3650 / 0");
        for (const auto& [name, times] : m_times) {
            if (!times.count(0) || !times.count(3650)) continue;
            std::printf("%-18s %10.2fus %10.2fus %10.2fus %13.1fx\n", name.c_str(),
                        times.at(0) / 1000, times.count(365) ? times.at(365) / 1000 : 0.0,
                        times.at(3650) / 1000, times.at(3650) / times.at(0));
        }
        if (m_commits.count("FirstSave") && m_commits.count("SqliteCommit")) {
            double save = m_commits.at("FirstSave"), commit = m_commits.at("SqliteCommit");
            std::printf("\nfirst save of a day %.1fus, SQLite's single commit %.1fus: %.2fx (goal <= 1.2x)\n", save,
                        commit, save / commit);
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_times;  // nanoseconds
    std::map<std::string, double> m_commits;                 // microseconds
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchFolder(), ec);
    return 0;
}
