// Replays files through a fuzz target without libFuzzer, so that every build checks the seeds.
// Arguments: files or directories; "--match=PATTERN" limits the files taken from the directories
// named after it (case-insensitive file-name patterns); with no pattern every file is taken.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Matches(const std::vector<std::string>& patterns, const std::filesystem::path& file) {
    if (patterns.empty())
        return true;
    const std::string name = file.filename().string();
    for (const std::string& pattern : patterns) {
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

void RunOne(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> patterns;
    std::vector<std::filesystem::path> roots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--match=", 0) == 0)
            patterns.push_back(arg.substr(8));
        else
            roots.emplace_back(arg);
    }
    size_t count = 0;
    for (const auto& root : roots) {
        if (std::filesystem::is_regular_file(root)) {
            RunOne(root);
            ++count;
            continue;
        }
        if (!std::filesystem::is_directory(root))
            continue;
        // Hand-written seed folders are taken whole; the patterns choose from the sample tree.
        const bool seedFolder = root.parent_path().filename() == "seeds";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.path().filename() == ".stamp")
                continue;
            if (!seedFolder && !Matches(patterns, entry.path()))
                continue;
            RunOne(entry.path());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return count > 0 ? 0 : 1;
}
