// What a text lookup costs: a screen looks up every text it shows, and the
// home screen rebuilds dozens at each page turn. The language is kept until
// the store changes; beside it, the same lookup with a read of the language
// from the store first, as each lookup once paid, on a store file.
//
//   build/bench/texts/nm_bench_texts
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "context/LocalizedString.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "toolkit/Resources.h"

namespace {

// A store file of its own in the system's temporary folder, with Vietnamese
// chosen.
struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<nm::KeyValueStore> store;
    tk::Resources resources;
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nm-texts-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        auto opened = nm::KeyValueStore::open((folder / "store.db").string());
        if (!opened) std::abort();
        store = std::move(*opened);
        (void)nm::settings::setLanguage(*store, nm::kLanguageVietnamese);
        resources.setRoots({NM_ASSETS_DIR});
    }
    ~Fixture() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

void LookupKeepingTheLanguage(benchmark::State& state) {
    Fixture f;
    nm::LocalizedTexts texts(*f.store, f.resources);
    for (auto _ : state) benchmark::DoNotOptimize(texts.lookup("today"));
}

void LookupReadingTheLanguageFirst(benchmark::State& state) {
    Fixture f;
    nm::LocalizedTexts texts(*f.store, f.resources);
    for (auto _ : state) {
        benchmark::DoNotOptimize(nm::settings::language(*f.store));
        benchmark::DoNotOptimize(texts.lookup("today"));
    }
}

BENCHMARK(LookupKeepingTheLanguage)->Unit(benchmark::kNanosecond);
BENCHMARK(LookupReadingTheLanguageFirst)->Unit(benchmark::kNanosecond);

class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double kept = m_seconds["LookupKeepingTheLanguage"];
        double read = m_seconds["LookupReadingTheLanguageFirst"];
        if (kept > 0) std::printf("a lookup reading the language first costs %.1f times one that keeps it\n", read / kept);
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
