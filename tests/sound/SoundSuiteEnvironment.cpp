// Sets up OpenAL Soft's configuration for the whole suite before its first call, and removes
// the suite's folder at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "SoundTestSupport.h"

namespace {

class SoundSuiteEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(soundtest::SuiteFolder(), ignored);
    }
};

const bool kConfigured = [] {
    const auto config = soundtest::SuiteFolder() / "alsoft.conf";
    std::ofstream out(config);
    out << "[general]\n"
        << "dither = false\n"
        << "drivers = wave\n"
        << "frequency = 22050\n"
        << "sample-type = int16\n"
        << "[wave]\n"
        << "file = " << soundtest::CaptureFile().string() << "\n";
    out.close();
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    ::testing::AddGlobalTestEnvironment(new SoundSuiteEnvironment);
    return true;
}();

} // namespace
