#pragma once

#include "foundation/LogStream.h"

#include <string>
#include <vector>

namespace qvtest {

// Collects every text the global log emits while it lives, and keeps standard error quiet.
class LogCapture {
public:
    LogCapture() {
        Log().SetDebugOutput(false);
        Log().SetCallback([this](const char* text) { mLines.emplace_back(text); });
    }
    ~LogCapture() {
        Log().SetCallback(nullptr);
        Log().SetDebugOutput(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return mLines; }

private:
    std::vector<std::string> mLines;
};

} // namespace qvtest
