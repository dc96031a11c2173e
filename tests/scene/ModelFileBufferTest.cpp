#include "engine/scene/ModelFileBuffer.h"
#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "tests/scene/ModelFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ios>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A read of n bytes, or a seek by offset from where.
struct Step {
    const char* what;
    bool seek;
    std::streamoff amount;
    std::ios::seekdir from;
};

// The state after a step, for comparing the file's stream with a string stream over the same bytes.
std::string Outcome(std::istream& in, const Step& step) {
    std::string out;
    if (step.seek) {
        in.seekg(step.amount, step.from);
    } else {
        std::string got(static_cast<size_t>(step.amount), '\0');
        in.read(got.data(), step.amount);
        got.resize(static_cast<size_t>(in.gcount()));
        out = got;
    }
    const std::streamoff at = in.fail() ? -1 : static_cast<std::streamoff>(in.tellg());
    return out + "|state " + std::to_string(in.rdstate()) + " at " + std::to_string(at);
}

} // namespace

// Reads small and large (past the buffer, straight into memory), within and across the buffer,
// seeks from each end and into the buffered bytes, and a read past the end: every step gives the
// bytes, state and position a string stream over the file's bytes gives.
TEST(ModelFileBuffer, ReadsAndSeeksAsAStreamOverTheFileBytes) {
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "model.bin", bytes);

    const Step steps[] = {
        {"a field", false, 4, std::ios::cur},
        {"a few more", false, 3, std::ios::cur},
        {"back into the buffer", true, -5, std::ios::cur},
        {"a buffer's worth", false, 16 * 1024, std::ios::cur},
        {"a table larger than the buffer", false, 20000, std::ios::cur},
        {"one byte", false, 1, std::ios::cur},
        {"to the start", true, 0, std::ios::beg},
        {"across the first refill", false, 16 * 1024 + 1, std::ios::cur},
        {"skip ahead", true, 12345, std::ios::cur},
        {"a middling read", false, 700, std::ios::cur},
        {"to 100 before the end", true, -100, std::ios::end},
        {"the last 100", false, 100, std::ios::cur},
        {"back 30000", true, -30000, std::ios::end},
        {"past the end", false, 40000, std::ios::cur},
    };
    ModelFileBuffer buffer;
    ASSERT_TRUE(buffer.Open(FileName((dir / "model.bin").c_str())));
    EXPECT_EQ(buffer.Size(), bytes.size());
    std::istream file(&buffer);
    std::istringstream memory(bytes);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Outcome(file, step), Outcome(memory, step));
    }

    // The bounded reader's counts and reads over the file: what is left, a table, a skip, a
    // table that is not all there.
    ModelFileBuffer again;
    ASSERT_TRUE(again.Open(FileName((dir / "model.bin").c_str())));
    std::istream second(&again);
    BoundedReader reader(second);
    EXPECT_EQ(reader.BytesLeft(), bytes.size());
    uint32_t first = 0;
    ASSERT_TRUE(reader.Read(first));
    EXPECT_EQ(std::memcmp(&first, bytes.data(), 4), 0);
    std::vector<uint16_t> table(20000);
    ASSERT_TRUE(reader.ReadArray(table.data(), table.size()));
    EXPECT_EQ(std::memcmp(table.data(), bytes.data() + 4, 40000), 0);
    ASSERT_TRUE(reader.Skip(29000));
    EXPECT_EQ(reader.BytesLeft(), bytes.size() - 69004);
    std::vector<uint8_t> tooMany(1000);
    EXPECT_FALSE(reader.ReadArray(tooMany.data(), tooMany.size()));
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

// A table's read also takes the bytes after it, and a seek away and back keeps what is held:
// reads of the bytes after tables, seeks into and out of them, tables ending just before the
// end and at it, a reader asking for the length between fields. Each step as a string stream.
TEST(ModelFileBuffer, BytesReadAfterATableAndKeptOverSeeksAreTheFilesBytes) {
    std::string bytes(150000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 13 + 5) % 253);
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "model.bin", bytes);

    const Step steps[] = {
        {"a field", false, 8, std::ios::cur},
        {"a table", false, 40000, std::ios::cur},
        {"the fields after it", false, 10, std::ios::cur},
        {"to the end and back into them", true, 40010, std::ios::beg},
        {"one of them again", false, 4, std::ios::cur},
        {"back into the table", true, -5000, std::ios::cur},
        {"a read there", false, 100, std::ios::cur},
        {"a table from there", false, 50000, std::ios::cur},
        {"across the bytes after it", false, 9000, std::ios::cur},
        {"to 41000 before the end", true, -41000, std::ios::end},
        {"a table ending 1000 before the end", false, 40000, std::ios::cur},
        {"the last 1000 and past", false, 2000, std::ios::cur},
        {"to 40000 before the end", true, -40000, std::ios::end},
        {"a table to the end", false, 40000, std::ios::cur},
        {"a byte past it", false, 1, std::ios::cur},
    };
    ModelFileBuffer buffer;
    ASSERT_TRUE(buffer.Open(FileName((dir / "model.bin").c_str())));
    std::istream file(&buffer);
    std::istringstream memory(bytes);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Outcome(file, step), Outcome(memory, step));
        if (step.seek) {
            // A bounded reader asks for the length between fields.
            file.clear();
            memory.clear();
            const std::streampos here = file.tellg();
            file.seekg(0, std::ios::end);
            file.seekg(here);
            EXPECT_EQ(Outcome(file, {"after the length", false, 3, std::ios::cur}),
                      Outcome(memory, {"after the length", false, 3, std::ios::cur}));
        }
    }
}

TEST(ModelFileBuffer, RefusesWhatCannotBeReadWhole) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "empty.qob", "");
    std::filesystem::create_directory(dir / "folder.qob");
    for (const char* name : {"empty.qob", "folder.qob", "missing.qob"}) {
        SCOPED_TRACE(name);
        ModelFileBuffer buffer;
        EXPECT_FALSE(buffer.Open(FileName((dir / name).c_str())));
        std::istream in(&buffer);
        char c = 0;
        EXPECT_FALSE(in.read(&c, 1));
    }
}

// Every generated QOB and KOB file, damaged ones included, loads from its file as from a
// stream over its bytes: the same answer, the same log and, written back, the same bytes.
TEST(ModelFileBuffer, ModelsLoadFromTheirFilesAsFromTheirBytes) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenetest::ModelDir())) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".qob" && extension != ".kob")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const bool kob = extension == ".kob";
        std::unique_ptr<QOBLoader> loader =
            kob ? std::make_unique<KOBLoader>() : std::make_unique<QOBLoader>();
        auto makeModel = [kob]() -> std::unique_ptr<LitModel> {
            return kob ? std::make_unique<KOBModel>() : std::make_unique<LitModel>();
        };
        std::unique_ptr<LitModel> fromFile = makeModel();
        std::unique_ptr<LitModel> fromBytes = makeModel();
        std::string fileLog;
        std::string bytesLog;
        bool fileLoaded = false;
        bool bytesLoaded = false;
        {
            qvtest::LogCapture capture;
            fileLoaded = loader->Load(FileName(entry.path().c_str()), *fromFile, false);
            fileLog = scenetest::JoinedLog(capture);
        }
        {
            qvtest::LogCapture capture;
            std::istringstream in(qvtest::ReadFileBytes(entry.path()));
            bytesLoaded = loader->LoadStream(in, *fromBytes);
            bytesLog = scenetest::JoinedLog(capture);
        }
        EXPECT_EQ(fileLoaded, bytesLoaded);
        EXPECT_EQ(fileLog, bytesLog);
        if (!fileLoaded || !bytesLoaded)
            continue;
        std::ostringstream fileWritten;
        std::ostringstream bytesWritten;
        ASSERT_TRUE(fromFile->Write(fileWritten));
        ASSERT_TRUE(fromBytes->Write(bytesWritten));
        EXPECT_TRUE(fileWritten.str() == bytesWritten.str());
    }
    EXPECT_GE(files, 20);
}
