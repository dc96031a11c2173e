// A large mission opened, validated and saved, beside the token parser alone over the same bytes:
// opening should cost a small multiple of tokenising. Every team slot is taken, and so is every
// character slot (256 characters, two a team: the table holds no more), each team with eight start
// locations, a long default plan and two trigger plans.
#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "fuzz/MissionFuzzSupport.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

namespace {

// kCharactersPerTeam is the slot table's size divided by the team count, using integer division,
// so any remainder of slots stays empty. Each team also gets this many start locations.
constexpr int kTeams = 128;
constexpr int kCharactersPerTeam = MissionDetails::kCharacterSlots / kTeams;
constexpr int kPlanWaypoints = 60;
constexpr int kTriggerWaypoints = 20;

// Built once, on the first call, by a function-local static. The seed (5) makes the text the same
// on every run. coord takes rng() % 80000, divides by 8 and subtracts 5000, giving -5000 to
// 4999.875 in steps of 0.125. For example, 40004 gives 0.5, which %g prints as "0.5". Characters
// are numbered across the whole mission as t * kCharactersPerTeam + c.
const std::string& MissionBody() {
    static const std::string text = [] {
        std::mt19937 rng(5);
        auto coord = [&rng] {
            char number[32];
            std::snprintf(number, sizeof number, "%g", static_cast<double>(rng() % 80000) / 8.0 - 5000.0);
            return std::string(number);
        };
        auto point = [&] { return coord() + " 0 " + coord(); };
        std::string out = "VicCondNone.txt\n0\n0\nBeginTeams\n";
        for (int t = 0; t < kTeams; ++t) {
            out += "\"Team " + std::to_string(t) + "\"\tTerrorist\n1 1 1\n";
            for (int c = 0; c < kCharactersPerTeam; ++c)
                out += "\"Terrorist\" \"Actor " + std::to_string(t * kCharactersPerTeam + c) +
                       "\" \"MTER_V3.ter\" \"M0KST1_SMG5.kit\" 0 Ready Earpiece Stand\n";
            out +=
                "BeginTeamPlan\n" + std::to_string(kCharactersPerTeam) + "\t// Number Starting Locations\n";
            for (int c = 0; c < kCharactersPerTeam; ++c)
                out += "\t" + point() + " " + std::to_string(c * 32) + "\n";
            out += "BeginPlan\nROE Investigate\nROE Normal\n";
            for (int w = 0; w < kPlanWaypoints; ++w)
                out += "MoveTo " + point() + " 0\n";
            out += "EndPlan\n";
            for (int p = 0; p < 2; ++p) {
                out += "BeginTriggerPlan\nName \"Alarm " + std::to_string(p) + "\"\nPriority " +
                       std::to_string(p) + "\nTrigger GloballyAware\nEndTriggers\nBeginPlan\n";
                for (int w = 0; w < kTriggerWaypoints; ++w)
                    out += "MoveTo " + point() + " 0\n";
                out += "EndPlan\nEndTriggerPlan\n";
            }
            out += "EndTeamPlan\n\n";
        }
        // A fixed tail after EndTeams, the same for every run.
        out += "EndTeams\n0\n0\n0\n2\n10 0 10\n200 0 200\n-300 0 -300\n-100 0 -100\n0\n0\n";
        return out;
    }();
    return text;
}

// The static's initialiser runs once, on the first call from any benchmark. It turns debug output
// off and builds the sqrt tables, and later calls do nothing.
void Setup() {
    static const bool ready = [] {
        Log().SetDebugOutput(false);
        InitSqrtTables();
        return true;
    }();
    (void)ready;
}

// Each call makes its own stream and parser over the same cached text, so every read starts from
// the first byte.
bool Read(MissionDetails& details) {
    std::istringstream in(MissionBody());
    Parser parser(in);
    return details.Read("bench.mdf", parser);
}

void BM_TokenParserAlone(benchmark::State& state) {
    Setup();
    const std::string& text = MissionBody();
    for (auto _ : state) {
        std::istringstream in(text);
        Parser parser(in);
        // The tokens are counted and passed to DoNotOptimize, so the parse loop cannot be dropped.
        // This rate is the floor the open benchmark is measured against.
        std::size_t tokens = 0;
        while (parser.NextToken())
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_MissionOpen(benchmark::State& state) {
    Setup();
    fuzzsupport::FlatMissionWorld world;
    for (auto _ : state) {
        // Fresh details in each iteration, so the destruction of a full mission is timed too.
        // Reading the last team uses the result.
        MissionDetails details;
        if (!Read(details))
            state.SkipWithError("the generated mission does not read");
        benchmark::DoNotOptimize(details.GetTeam(kTeams - 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MissionBody().size()));
}

void BM_MissionValidate(benchmark::State& state) {
    Setup();
    fuzzsupport::FlatMissionWorld world;
    // The mission is read once, before the loop, into the Easy difficulty. Only ValidateDifficulty
    // is timed, repeated over the same data.
    MissionEditor editor(nullptr, nullptr);
    if (!Read(*editor.GetMissionDetails(MissionEditor::Easy)))
        state.SkipWithError("the generated mission does not read");
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.ValidateDifficulty(MissionEditor::Easy));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MissionBody().size()));
}

void BM_MissionSave(benchmark::State& state) {
    Setup();
    fuzzsupport::FlatMissionWorld world;
    MissionDetails details;
    if (!Read(details))
        state.SkipWithError("the generated mission does not read");
    // Into the new file beside the target, as a save writes it, without the sync and rename.
    const std::string target =
        (std::filesystem::temp_directory_path() / "qveditor-mission-bench.mdf").string();
    for (auto _ : state) {
        ReplacingFile file;
        if (!file.Open(target.c_str()))
            state.SkipWithError("no temporary folder to write in");
        details.Write(file.Stream());
        file.Stream().flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MissionBody().size()));
}

void BM_MissionOpenValidateSave(benchmark::State& state) {
    Setup();
    fuzzsupport::FlatMissionWorld world;
    MissionEditor editor(nullptr, nullptr);
    const std::string target =
        (std::filesystem::temp_directory_path() / "qveditor-mission-bench.mis").string();
    for (auto _ : state) {
        // ResetMission runs first in every iteration, so each pass goes through the same sequence:
        // reset, read into Easy, validate, then write.
        editor.ResetMission();
        MissionDetails& details = *editor.GetMissionDetails(MissionEditor::Easy);
        if (!Read(details))
            state.SkipWithError("the generated mission does not read");
        editor.ValidateDifficulty(MissionEditor::Easy);
        ReplacingFile file;
        if (!file.Open(target.c_str()))
            state.SkipWithError("no temporary folder to write in");
        details.Write(file.Stream());
        file.Stream().flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MissionBody().size()));
}

BENCHMARK(BM_TokenParserAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionValidate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionOpenValidateSave)->Unit(benchmark::kMillisecond);

} // namespace
