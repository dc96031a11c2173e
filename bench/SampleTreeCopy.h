#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A fresh copy of the sample tree made the current directory, with a registry file of its own and
// the offscreen toolkit, so a benchmark that starts the editor leaves the user's settings alone.
// The caller removes the folder it returns.
inline std::filesystem::path EnterSampleTreeCopy(const std::string& prefix) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::copy(std::filesystem::path(QVEDITOR_SAMPLEDATA_DIR) / "data", root / "data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(root);
    ::setenv("QVEDITOR_REGISTRY", (root / "registry.reg").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return root;
}
