#pragma once

#include "foundation/LogStream.h"

#include <string>
#include <vector>

namespace qvtest {

// Collects every text a log (the global one unless told) emits while it lives, and keeps
// standard error quiet.
class LogCapture {
public:
    explicit LogCapture(LogStream& log = Log()) : mLog(log) {
        mLog.SetDebugOutput(false);
        mLog.SetCallback([this](const char* text) { mLines.emplace_back(text); });
    }
    ~LogCapture() {
        mLog.SetCallback(nullptr);
        mLog.SetDebugOutput(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return mLines; }

private:
    LogStream& mLog;
    std::vector<std::string> mLines;
};

} // namespace qvtest
