/*
 * Loads every generated model file after cutting it at every length and after 1000 rounds of
 * random byte damage, checking that each QOB, KOB and DOB load fails in its accepted way. Loader
 * objects live in the fixture and are reused across all loads.
 */
#include "engine/scene/DOBLoader.h"
#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/QOBLoader.h"
#include "tests/scene/ModelFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

namespace {

// Every generated model, cut at every offset and with 1000 random damages each: every load
// succeeds or fails with its log line (the DOB loader fails silently), under the sanitizers.
class ModelCorruption : public scenetest::ModelFileTest {
protected:
    // Loads the bytes as a file of that extension; false when the outcome breaks the rule.
    bool LoadsOrFailsCleanly(const std::string& bytes, const std::string& extension) {
        std::istringstream in(bytes);
        // Collects the log lines written during this one load.
        qvtest::LogCapture log;
        bool loaded = false;
        if (extension == ".qob") {
            LitModel model;
            loaded = mQOB.LoadStream(in, model);
        } else if (extension == ".kob") {
            KOBModel model;
            loaded = mKOB.LoadStream(in, model);
        } else {
            LitModel model;
            loaded = mDOB.LoadStream(in, model);
            // DOB loads are judged by silence alone, whether they loaded or not.
            return log.Lines().empty();
        }
        mRenderer.mLog.clear();
        if (loaded)
            return true;
        if (log.Lines().empty())
            return false;
        // A failed QOB or KOB load passes only if its last line is exactly one of these strings,
        // newline included.
        static const std::set<std::string> kFinalLines = {
            "QOBLoader: File is not of type .QOB\n",
            "QOBLoader: Problem loading materials.\n",
            "QOBLoader: Problem loading geometry.\n",
        };
        return kFinalLines.count(log.Lines().back()) == 1;
    }

    QOBLoader mQOB;
    KOBLoader mKOB;
    DOBLoader mDOB;
};

TEST_F(ModelCorruption, EveryCutAndRandomDamageLoadsOrFailsWithItsLine) {
    // A fixed seed makes every damage round repeat identically from run to run.
    std::mt19937 random(1214);
    std::size_t files = 0;
    for (const char* extension : {".qob", ".kob", ".dob"}) {
        for (const auto& file : scenetest::ModelFiles(extension)) {
            SCOPED_TRACE(file.filename().string());
            ++files;
            const std::string good = qvtest::ReadFileBytes(file);
            int broken = 0;
            for (std::size_t cut = 0; cut < good.size(); ++cut) {
                // The broken counter is shared by cuts and damage rounds, so at most three
                // failures are reported per file.
                if (!LoadsOrFailsCleanly(good.substr(0, cut), extension) && ++broken < 4)
                    ADD_FAILURE() << "cut at " << cut;
            }
            std::uniform_int_distribution<std::size_t> offset(0, good.size() - 1);
            std::uniform_int_distribution<int> value(0, 255);
            std::uniform_int_distribution<int> damages(1, 4);
            // Each round damages a fresh copy with 1 to 4 byte writes, which may hit the same
            // offset twice.
            for (int round = 0; round < 1000; ++round) {
                std::string bytes = good;
                for (int d = damages(random); d > 0; --d)
                    bytes[offset(random)] = static_cast<char>(value(random));
                if (!LoadsOrFailsCleanly(bytes, extension) && ++broken < 4)
                    ADD_FAILURE() << "damage round " << round;
            }
        }
    }
    // Requires at least 30 files across the three extensions, so an empty file list cannot pass
    // unnoticed.
    EXPECT_GE(files, 30u);
}

} // namespace
