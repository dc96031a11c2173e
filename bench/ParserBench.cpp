// The token parser over a 10 MB mission-like file, through a file stream as the readers open it
// (one read() per 8 KB) and through the file mapped whole, beside the baseline: a tokenizer
// written by hand for the same rules over the file read whole into memory by one read(),
// checked before timing to give the parser's tokens. A plain whitespace reader
// (std::istream >> std::string), which knows no comments or quotes, is shown for scale.
#include "foundation/FileName.h"
#include "foundation/MappedFileStream.h"
#include "foundation/Parser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Written once per run and removed at exit.
class MissionFile {
public:
    MissionFile() {
        mPath = std::filesystem::temp_directory_path() /
                ("qveditor-parser-bench-" + std::to_string(getpid()) + ".mis");
        // The fixed seed makes every run write the same bytes. Each draw of `pick` chooses one
        // kind of line: 0-4 a two-line block comment (5%), 5-14 a line comment (10%), 15-34 a
        // quoted name (20%), 35-69 three numbers (35%), and 70-99 a keyword with an integer (30%).
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(0, 99);
        static const char* const keywords[] = {"Team",     "Character",  "Name",     "Plan", "GoCode", "Zone",
                                               "Waypoint", "Touchplate", "Landmark", "{",    "}"};
        std::string text;
        // The loop stops only after the text has passed `kSize`, so the last line can run over.
        // The extra 1024 bytes keep that overrun inside the reservation.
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
                // `rng() % 2000` gives 0..1999. Subtracting 1000 puts the value in -1000..999.
                text += std::to_string(static_cast<int>(rng() % 2000) - 1000);
                text += "\t// value\r\n";
            }
        }
        std::ofstream out(mPath, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // This records the true length, a little over `kSize`. The benchmarks use it for their
        // byte counts, and `SameTokens` uses it as the exact read size.
        mBytes = static_cast<int64_t>(text.size());
    }
    // `File()` holds the only instance in a function-local static, so this removal runs at program
    // exit.
    ~MissionFile() { std::filesystem::remove(mPath); }

    const std::filesystem::path& Path() const { return mPath; }
    int64_t Bytes() const { return mBytes; }

private:
    static constexpr size_t kSize = 10 * 1024 * 1024;
    std::filesystem::path mPath;
    int64_t mBytes = 0;
};

// The file is built on the first call, so the first benchmark to run pays for writing it. Every
// later benchmark reads the same file.
const MissionFile& File() {
    static const MissionFile file;
    return file;
}

// The parser's rules over bytes in memory: lines end at a line feed (a carriage return before it
// dropped), a line longer than 1023 characters comes in pieces of 1023, a NUL byte ends its
// line; tokens are runs between blanks and tabs, or the text between two quotes on one line;
// "//" ends the line and "/*" runs to the next "*/" on one line, where a token could begin.
class MemoryTokenizer {
public:
    // `mCursor` and `mLineEnd` both start as null. The first `Next` therefore sees them equal and
    // loads the first line.
    MemoryTokenizer(const char* data, size_t size) : mNext(data), mEnd(data + size) {}

    // The token is a view into the caller's buffer. It stays valid only while that buffer lives
    // and is unchanged.
    bool Next(std::string_view& token) {
        for (;;) {
            // After loading a line the loop starts over, because the new line may be empty or hold
            // only blanks.
            if (mCursor == mLineEnd) {
                if (!NextLine())
                    return false;
                continue;
            }
            const char c = *mCursor;
            if (c == ' ' || c == '\t') {
                ++mCursor;
                continue;
            }
            // The length check keeps `mCursor[1]` inside the line. A lone "/" at the end of a line
            // falls through and becomes a token.
            const bool pair = mLineEnd - mCursor >= 2 && c == '/';
            if (pair && mCursor[1] == '/') {
                mCursor = mLineEnd;
                continue;
            }
            if (pair && mCursor[1] == '*') {
                mCursor += 2;
                for (;;) {
                    const char* close = Find("*/");
                    if (close != nullptr) {
                        mCursor = close + 2;
                        break;
                    }
                    if (!NextLine())
                        return false;
                }
                continue;
            }
            // An unclosed quote takes the rest of the line. A pair of quotes with nothing between
            // them gives an empty token.
            if (c == '"') {
                const char* begin = ++mCursor;
                const void* quote = std::memchr(begin, '"', static_cast<size_t>(mLineEnd - begin));
                const char* end = quote != nullptr ? static_cast<const char*>(quote) : mLineEnd;
                mCursor = quote != nullptr ? end + 1 : mLineEnd;
                token = std::string_view(begin, static_cast<size_t>(end - begin));
                return true;
            }
            // Comments and quotes are recognised only where a token begins. Inside a run, "a//b"
            // or `x"y` stays one token. The blank or tab that ends the run is consumed with it.
            const char* begin = mCursor;
            while (mCursor != mLineEnd && *mCursor != ' ' && *mCursor != '\t')
                ++mCursor;
            token = std::string_view(begin, static_cast<size_t>(mCursor - begin));
            if (mCursor != mLineEnd)
                ++mCursor;
            return true;
        }
    }

private:
    static constexpr size_t kPiece = 1023;

    // The search for a line feed covers `kPiece + 1` bytes. This lets a 1023-character line and
    // its feed come back whole. If no feed lies in that range, the line is a 1023-byte piece, and
    // the next call continues from its end. Only a carriage return directly before a feed is
    // dropped.
    bool NextLine() {
        if (mNext == mEnd)
            return false;
        const size_t left = static_cast<size_t>(mEnd - mNext);
        const char* begin = mNext;
        const void* feed = std::memchr(begin, '\n', std::min(left, kPiece + 1));
        const char* end = nullptr;
        if (feed != nullptr) {
            end = static_cast<const char*>(feed);
            mNext = end + 1;
            if (end != begin && end[-1] == '\r')
                --end;
        } else {
            // The last line, or a piece of a long one.
            end = begin + std::min(left, kPiece);
            mNext = end;
        }
        // `mNext` already points past the whole line. A NUL therefore hides the rest of its line,
        // and scanning resumes on the next one.
        const void* nul = std::memchr(begin, '\0', static_cast<size_t>(end - begin));
        mCursor = begin;
        mLineEnd = nul != nullptr ? static_cast<const char*>(nul) : end;
        return true;
    }

    const char* Find(std::string_view what) const {
        const std::string_view line(mCursor, static_cast<size_t>(mLineEnd - mCursor));
        const size_t at = line.find(what);
        return at == std::string_view::npos ? nullptr : mCursor + at;
    }

    const char* mNext;
    const char* mEnd;
    const char* mCursor = nullptr;
    const char* mLineEnd = nullptr;
};

// The whole file by one read() into a buffer that is kept between runs.
bool ReadWhole(const std::filesystem::path& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    size_t done = 0;
    // A single `read` may return fewer bytes than asked, so the loop keeps going until the buffer
    // is full or nothing more arrives.
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == buffer.size();
}

// The parser and the tokenizer advance in lockstep. They agree only if both end after the same
// number of tokens and every pair of tokens is equal.
bool SameTokens(const MissionFile& file) {
    std::vector<char> buffer(static_cast<size_t>(file.Bytes()));
    if (!ReadWhole(file.Path(), buffer))
        return false;
    MemoryTokenizer tokenizer(buffer.data(), buffer.size());
    std::ifstream in(file.Path(), std::ios::binary);
    Parser parser(in);
    std::string_view token;
    size_t count = 0;
    for (;;) {
        const bool ours = parser.NextToken();
        const bool theirs = tokenizer.Next(token);
        if (ours != theirs)
            return false;
        // Both have ended together. An empty token stream counts as disagreement, so a file that
        // produced no tokens cannot pass.
        if (!ours)
            return count > 0;
        if (token != parser.Token())
            return false;
        ++count;
    }
}

// Each iteration opens a fresh stream, so opening the file and reading it are both timed along
// with the parsing.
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

void BM_ParserMapped(benchmark::State& state) {
    const MissionFile& file = File();
    for (auto _ : state) {
        // A null stream means the mapping failed. The benchmark stops there rather than timing
        // nothing.
        MappedFileStream mapped(FileName(file.Path().c_str()));
        if (mapped.Stream() == nullptr) {
            state.SkipWithError("cannot map the file");
            return;
        }
        Parser parser(*mapped.Stream());
        size_t tokens = 0;
        while (parser.NextToken())
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_ParserMapped)->Unit(benchmark::kMillisecond);

void BM_MemoryTokenizer(benchmark::State& state) {
    const MissionFile& file = File();
    // The agreement check runs once, before any timing. A failure skips this benchmark only.
    if (!SameTokens(file)) {
        state.SkipWithError("the tokenizer and the parser disagree");
        return;
    }
    // The buffer is allocated once, outside the loop. The read into it is timed on every
    // iteration, just as the other benchmarks pay for their own file reads.
    std::vector<char> buffer(static_cast<size_t>(file.Bytes()));
    for (auto _ : state) {
        if (!ReadWhole(file.Path(), buffer)) {
            state.SkipWithError("cannot read the file");
            return;
        }
        MemoryTokenizer tokenizer(buffer.data(), buffer.size());
        std::string_view token;
        size_t tokens = 0;
        while (tokenizer.Next(token))
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_MemoryTokenizer)->Unit(benchmark::kMillisecond);

void BM_IstreamWords(benchmark::State& state) {
    const MissionFile& file = File();
    for (auto _ : state) {
        std::ifstream in(file.Path(), std::ios::binary);
        std::string word;
        size_t words = 0;
        // Words split only at whitespace. Comments and quoted text count as ordinary words, so
        // this count differs from the parser's.
        while (in >> word)
            ++words;
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_IstreamWords)->Unit(benchmark::kMillisecond);

} // namespace
