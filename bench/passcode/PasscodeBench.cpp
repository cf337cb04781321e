// What a passcode check costs: the lock screen pays it once per entry, and
// whoever copied the store pays it for every guess. New passcodes are
// argon2id with libsodium's interactive limits (goal: about 0.1 s); the
// salted SHA-256 of earlier versions is measured beside it, with the time
// to try all million six-digit codes on one core.
//
//   build/bench/passcode/nm_bench_passcode
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "model/Passcode.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace {

void CheckArgon2id(benchmark::State& state) {
    auto store = nm::KeyValueStore::openInMemory();
    if (!nm::SetPasscode(*store, "271828")) state.SkipWithError("cannot set the passcode");
    for (auto _ : state) benchmark::DoNotOptimize(nm::CheckPasscode(*store, "314159"));
}

void CheckOlderDigest(benchmark::State& state) {
    auto store = nm::KeyValueStore::openInMemory();
    const unsigned char salt[16] = {1, 2, 3};
    (void)store->setString(nm::keys::kAppPass, nm::hashedPasscode("271828", salt));
    for (auto _ : state) benchmark::DoNotOptimize(nm::CheckPasscode(*store, "314159"));
}

BENCHMARK(CheckArgon2id)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CheckOlderDigest)->Unit(benchmark::kMicrosecond)->UseRealTime();

class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, seconds] : m_seconds)
            std::printf("%-18s %10.3f ms a check, %12.0f s for a million codes\n", name.c_str(), seconds * 1e3,
                        seconds * 1e6);
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
