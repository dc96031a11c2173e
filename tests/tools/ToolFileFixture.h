/*
 * Test helpers for the tool file tests. They give the paths of the sample actor and kit folders
 * under the shared sample data, and a ToolFolder that wraps a temporary directory into which
 * samples are copied and files are written, read and checked by name. Two converters turn String
 * values into std::string, mapping a null text to an empty string so comparisons with literals
 * work.
 */
#pragma once

#include "foundation/String.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tooltest {

inline std::filesystem::path SampleActorDir() {
    return qvtest::SampleDataDir() / "data" / "actor";
}
inline std::filesystem::path SampleKitDir() {
    return qvtest::SampleDataDir() / "data" / "kit";
}

// A folder of the test's own holding copies of sample files, so that saves never touch the tree.
class ToolFolder {
public:
    String Dir() const { return String(mDir.Path().c_str()); }
    std::filesystem::path Path(const std::string& name) const { return mDir / name; }
    // The copy keeps the sample's own file name and overwrites an earlier copy, so copying the
    // same sample twice into one folder does not fail.
    void Copy(const std::filesystem::path& sample) const {
        std::filesystem::copy_file(sample, mDir / sample.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        qvtest::WriteFileBytes(mDir / name, bytes);
    }
    std::string Read(const std::string& name) const { return qvtest::ReadFileBytes(mDir / name); }
    bool Has(const std::string& name) const { return std::filesystem::exists(mDir / name); }

private:
    qvtest::TempDir mDir;
};

// A String whose Text() is null becomes an empty entry, so the result always has one element per
// input.
inline std::vector<std::string> Texts(const std::vector<String>& strings) {
    std::vector<std::string> out;
    for (const String& s : strings)
        out.emplace_back(s.Text() != nullptr ? s.Text() : "");
    return out;
}

inline std::string Str(const String& s) {
    return s.Text() != nullptr ? s.Text() : "";
}

} // namespace tooltest
