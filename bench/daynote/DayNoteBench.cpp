// Opening the day note screen (its rows, its six dialogs and the first
// frame) for a day without notes and for a day whose symptoms field holds
// 3 MB: a restored backup, an old store or another program may hold any
// size, and the screen must open as fast whatever the store holds (goal:
// under 2x the empty day). After the runs the ratio is printed.
//
//   build/bench/daynote/nm_bench_daynote --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "app/ScreenRegistry.h"
#include "model/DayRecord.h"
#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "screens/notes/ListNote.h"
#include "store/KeyValueStore.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"

namespace {

constexpr char kDay[] = "14-3-2016";

std::tm march14() {
    std::tm d{};
    d.tm_mday = 14;
    d.tm_mon = 2;
    d.tm_year = 116;
    d.tm_hour = 9;
    return d;
}

// Field bytes: 0 (no record) or a symptoms text of that size, in words and
// lines as a pasted text would come.
void OpenDay(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    nm::AppContext ctx(nm::KeyValueStore::openInMemory(), std::make_unique<nm::RecordingHost>());
    ctx.resources().setRoots({NM_ASSETS_DIR});
    ctx.resources().setSearchPaths({"fonts", "lang"});
    nm::registerAllScreens(ctx);
    if (bytes > 0) {
        std::string text;
        while (text.size() < bytes) text += (text.size() % 700 < 690) ? "cramps and a headache " : "\n";
        text.resize(bytes);
        (void)nm::settings::setListNote(ctx.store(), std::string(kDay) + ",");
        (void)ctx.store().setString(kDay, "|" + text + "||||||");
    }
    tk::TestDriver drive(ctx, 1080, 2340);
    for (auto _ : state) {
        drive.run(nm::ListNote::createScene(ctx, march14()));
        drive.frame();
    }
}
BENCHMARK(OpenDay)->Arg(0)->Arg(3 << 20)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints every run as usual, then the 3 MB day over the empty day.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_name.args.empty()) continue;
            m_times[std::stol(run.run_name.args)] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_times.size() < 2) return;
        double empty = m_times.begin()->second, large = m_times.rbegin()->second;
        std::printf("\nopen a day: empty %.2f ms, 3 MB field %.2f ms, ratio %.2fx (goal < 2x)\n", empty, large,
                    large / empty);
    }

private:
    std::map<long, double> m_times;  // milliseconds
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
