// The largest official level (by its block's cells), from its description to its proof.
//
//  - BM_LargestLevelGenerate: its description made into its record, naming every half cell its
//    plans keep by cutting the canonical cell (what `level_records` does for each level).
//  - BM_LargestLevelBuild: its page opened and built from the shipped record and templates, and
//    left again.
//  - BM_LargestLevelProof: the proof the tests run: the page opened, each plan carved by the
//    script, finish pressed and played to its result on Bullet, the page left.
#include <benchmark/benchmark.h>

#include "CarvingRig.h"

#include <fstream>
#include <string>

#include "levelgen/LevelGen.h"

namespace {

struct Largest {
    int dlc = -1;
    levelgen::Json description;
    levelgen::Level level;
};

const Largest& FindLargest() {
    static const Largest largest = [] {
        Largest best;
        int cells = 0;
        for (int dlc : {0, 1}) {
            std::string why;
            auto set = levelgen::ReadContentSet(std::filesystem::path(JOINERY_SOURCE_DIR) / "tools/levels" / ("dlc" + std::to_string(dlc)), why);
            if (!set) continue;
            for (const levelgen::Level& level : set->levels) {
                const auto& size = level.record.Config.Subsection;
                if (size[0] * size[1] * size[2] <= cells) continue;
                cells = size[0] * size[1] * size[2];
                best.dlc = dlc;
                best.level = level;
                std::ifstream in(std::filesystem::path(JOINERY_SOURCE_DIR) / "tools/levels" / ("dlc" + std::to_string(dlc)) /
                                 (std::to_string(level.level) + ".json"));
                best.description = levelgen::Json::parse(in, nullptr, false);
            }
        }
        return best;
    }();
    return largest;
}

std::string Label(const Largest& largest) {
    const auto& size = largest.level.record.Config.Subsection;
    return "content set " + std::to_string(largest.dlc) + ", level " + std::to_string(largest.level.level) + ", " +
           std::to_string(size[0]) + "x" + std::to_string(size[1]) + "x" + std::to_string(size[2]);
}

void BM_LargestLevelGenerate(benchmark::State& state) {
    const Largest& largest = FindLargest();
    if (largest.dlc < 0) return state.SkipWithError("no level descriptions");
    for (auto _ : state) {
        std::string why;
        auto level = levelgen::MakeLevel(largest.description, why);
        if (!level) return state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(levelgen::RecordText(*level));
    }
    state.SetLabel(Label(largest));
}

void BM_LargestLevelBuild(benchmark::State& state) {
    const Largest& largest = FindLargest();
    if (largest.dlc < 0) return state.SkipWithError("no level descriptions");
    bench_support::CarvingRig rig;
    for (auto _ : state) {
        if (!rig.Open(largest.dlc, largest.level.level)) return state.SkipWithError("the level did not build");
        rig.Close(largest.dlc);
    }
    state.SetLabel(Label(largest));
}

void BM_LargestLevelProof(benchmark::State& state) {
    const Largest& largest = FindLargest();
    if (largest.dlc < 0) return state.SkipWithError("no level descriptions");
    bench_support::CarvingRig rig({.bulletPhysics = true});
    int wins = 0;
    for (auto _ : state) {
        for (std::size_t plan = 0; plan < largest.level.record.WinDetail.size(); ++plan) {
            auto page = rig.Open(largest.dlc, largest.level.level);
            if (!page || !rig.PlayPlan(*page, plan)) return state.SkipWithError("the level did not reach its result");
            wins += page->proxy()->finishWin ? 1 : 0;
            page.reset();
            rig.Close(largest.dlc);
        }
    }
    state.counters["wins"] = wins;
    state.SetLabel(Label(largest));
}

}  // namespace

BENCHMARK(BM_LargestLevelGenerate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargestLevelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestLevelProof)->Unit(benchmark::kMillisecond);
