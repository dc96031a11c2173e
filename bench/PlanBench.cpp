// Game plans read and written, for a mission's worth of plans (5 MB of plan text), beside the
// token parser alone over the same bytes: reading should cost little more than tokenising.
#include "foundation/Parser.h"
#include "foundation/String.h"
#include "mission/Plan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// This is a target, not an exact size. The text runs over it by up to one plan block.
constexpr std::size_t kSize = 5 * 1024 * 1024;

// Plans as the editor writes them: waypoints, rules, loops and escorts, one after another.
const std::string& PlanText() {
    // The text is built once, on the first call. The fixed seed makes it identical in every run
    // and for every benchmark.
    static const std::string text = [] {
        std::mt19937 rng(11);
        auto coord = [&rng] {
            char number[32];
            std::snprintf(number, sizeof number, "%g",
                          static_cast<double>(static_cast<int>(rng() % 200000) - 100000) / 8.0);
            return std::string(number);
        };
        auto moveTo = [&](const char* indent) {
            return std::string(indent) + "MoveTo " + coord() + " " + coord() + " " + coord() + " 0\n";
        };
        std::string out;
        out.reserve(kSize + 4096);
        // Each pass appends one whole top-level plan, with a loop, a radio check-in and an escort
        // holding a nested plan. The size is checked only between plans, so the text always ends
        // on a complete plan.
        while (out.size() < kSize) {
            out += "BeginPlan\nROE Engage\nROE Normal\n";
            for (int i = 0; i < 6; ++i)
                out += moveTo("");
            out += "GuardSpot plus 30 1\nPlanLoop\n";
            for (int i = 0; i < 4; ++i)
                out += moveTo("\t");
            out += "\tSnipe " + coord() + " " + coord() + " " + coord() + " " + coord() + " " + coord() +
                   " " + coord() + " -1\nEndLoop\n";
            out += "SearchAndDestroy \"Ivan Petrov\"\nRadioCheckIn\n\t2 10 20\t// Check-in start times\n"
                   "\t60\t// Check-in Interval\nEscortHostage \"Dr Marsh\"\n\tBeginPlan\n";
            out += moveTo("\t");
            out += "\tEndPlan\nPlaySound ThisIsIt\nKillSelf BulletToChestBack\nEndPlan\n";
        }
        return out;
    }();
    return text;
}

void LoadAll(const std::string& text, std::vector<std::unique_ptr<Plan>>& plans) {
    std::istringstream in(text);
    Parser parser(in);
    // `NextToken` only checks whether any input is left. The token is pushed back so that
    // `Plan::Load` starts reading from it.
    while (parser.NextToken()) {
        parser.PushBack();
        auto plan = std::make_unique<Plan>();
        // Loading stops at the first plan that fails, and that plan is discarded. The plans before
        // it are kept.
        if (!plan->Load(parser, false))
            break;
        plans.push_back(std::move(plan));
    }
}

// The baseline: every token of the same bytes, nothing built.
void BM_TokenParserOnly(benchmark::State& state) {
    const std::string& text = PlanText();
    for (auto _ : state) {
        std::istringstream in(text);
        Parser parser(in);
        std::size_t tokens = 0;
        while (parser.NextToken())
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokenParserOnly)->Unit(benchmark::kMillisecond);

// The second baseline: every token converted as a number, the bulk of what a reader does with
// them, still with nothing built.
void BM_TokenParserAndNumbers(benchmark::State& state) {
    const std::string& text = PlanText();
    for (auto _ : state) {
        std::istringstream in(text);
        Parser parser(in);
        float sum = 0.0f;
        while (parser.NextToken())
            sum += ParseFloat(parser.Token());
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokenParserAndNumbers)->Unit(benchmark::kMillisecond);

void BM_PlanLoad(benchmark::State& state) {
    const std::string& text = PlanText();
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Plan>> plans;
        LoadAll(text, plans);
        // The count from the last iteration feeds the counters below. Every iteration loads the
        // same text, so any iteration's count would serve.
        count = plans.size();
        benchmark::DoNotOptimize(plans.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["plans"] = static_cast<double>(count);
    // An iteration-invariant rate multiplies the value by the iteration count and divides by the
    // time, so this reports plans loaded per second.
    state.counters["plans/s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlanLoad)->Unit(benchmark::kMillisecond);

void BM_PlanSave(benchmark::State& state) {
    // The plans are loaded once, before timing, so only writing them is measured.
    std::vector<std::unique_ptr<Plan>> plans;
    LoadAll(PlanText(), plans);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        for (const auto& plan : plans)
            plan->Save(out, false);
        // `str()` returns a copy of the stream's text, so that copy is timed too. The size from
        // the last iteration sets the byte count.
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["plans/s"] =
        benchmark::Counter(static_cast<double>(plans.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlanSave)->Unit(benchmark::kMillisecond);

} // namespace
