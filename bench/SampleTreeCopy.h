#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A fresh copy of the sample tree's data folder in the temporary folder; the caller removes the
// folder it returns. For a benchmark that lets the program write (a level's simulation cache
// beside its map): the shared tree stays as it was generated.
inline std::filesystem::path CopySampleTree(const std::string& prefix) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // Folder by folder: a recursive copy gives each folder the source's permissions before it
    // fills it, which fails when the shared tree is read-only.
    const std::filesystem::path data = std::filesystem::path(QVEDITOR_SAMPLEDATA_DIR) / "data";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        const std::filesystem::path to = root / "data" / entry.path().lexically_relative(data);
        if (entry.is_directory()) {
            std::filesystem::create_directories(to);
        } else {
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(entry.path(), to);
            std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
    }
    return root;
}

// A fresh copy of the sample tree made the current directory, with a registry file of its own and
// the offscreen toolkit, so a benchmark that starts the editor leaves the user's settings alone.
// The caller removes the folder it returns.
inline std::filesystem::path EnterSampleTreeCopy(const std::string& prefix) {
    const std::filesystem::path root = CopySampleTree(prefix);
    std::filesystem::current_path(root);
    ::setenv("QVEDITOR_REGISTRY", (root / "registry.reg").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return root;
}
