// The token parser over a 10 MB mission-like file, beside a plain whitespace reader of the same
// file (std::istream >> std::string), which knows no comments or quotes.
#include "foundation/Parser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Written once per run and removed at exit.
class MissionFile {
public:
    MissionFile() {
        mPath = std::filesystem::temp_directory_path() /
                ("qveditor-parser-bench-" + std::to_string(getpid()) + ".mis");
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(0, 99);
        static const char* const keywords[] = {"Team",     "Character",  "Name",     "Plan", "GoCode", "Zone",
                                               "Waypoint", "Touchplate", "Landmark", "{",    "}"};
        std::string text;
        text.reserve(kSize + 1024);
        char number[64];
        while (text.size() < kSize) {
            const int kind = pick(rng);
            if (kind < 5) {
                text += "/* plan notes for the next block,\r\n   kept by the designer */\r\n";
            } else if (kind < 15) {
                text += "// ";
                text += keywords[rng() % std::size(keywords)];
                text += " section\r\n";
            } else if (kind < 35) {
                text += "\tName \"Team Member ";
                text += std::to_string(rng() % 1000);
                text += "\"\t// name\r\n";
            } else if (kind < 70) {
                std::snprintf(number, sizeof number, "\t%.4g %.4g %.4g\t// position\r\n",
                              (rng() % 100000) / 7.0, (rng() % 1000) / 3.0, (rng() % 100000) / 11.0);
                text += number;
            } else {
                text += keywords[rng() % std::size(keywords)];
                text += ' ';
                text += std::to_string(static_cast<int>(rng() % 2000) - 1000);
                text += "\t// value\r\n";
            }
        }
        std::ofstream out(mPath, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        mBytes = static_cast<int64_t>(text.size());
    }
    ~MissionFile() { std::filesystem::remove(mPath); }

    const std::filesystem::path& Path() const { return mPath; }
    int64_t Bytes() const { return mBytes; }

private:
    static constexpr size_t kSize = 10 * 1024 * 1024;
    std::filesystem::path mPath;
    int64_t mBytes = 0;
};

const MissionFile& File() {
    static const MissionFile file;
    return file;
}

void BM_Parser(benchmark::State& state) {
    const MissionFile& file = File();
    for (auto _ : state) {
        std::ifstream in(file.Path(), std::ios::binary);
        Parser parser(in);
        size_t tokens = 0;
        while (parser.NextToken())
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_Parser)->Unit(benchmark::kMillisecond);

void BM_IstreamWords(benchmark::State& state) {
    const MissionFile& file = File();
    for (auto _ : state) {
        std::ifstream in(file.Path(), std::ios::binary);
        std::string word;
        size_t words = 0;
        while (in >> word)
            ++words;
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_IstreamWords)->Unit(benchmark::kMillisecond);

} // namespace
