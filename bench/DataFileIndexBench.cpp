// Lookups of bare data-file names during map and mission loading: the index built once at
// start-up (one hash table per directory), against the same search over the per-directory
// linked lists the index was first specified with, and against probing the disk in each
// directory (the locator's direct mode).
#include "foundation/DataFile.h"
#include "foundation/FileLocator.h"
#include "foundation/ValueList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDirectories = 30;
constexpr int kFilesPerDirectory = 300;

// A data tree of 30 directories of 300 mixed-case files each, and a request mix of names spread
// over every directory, names that take the ".qvb" fallback and misses.
struct Tree {
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "qvbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder under " + fs::temp_directory_path().string());
        root = pattern;
        for (int d = 0; d < kDirectories; ++d) {
            const fs::path dir = root / ("Dir" + std::to_string(d));
            fs::create_directories(dir);
            directories.push_back(dir);
            for (int f = 0; f < kFilesPerDirectory; ++f) {
                const std::string name =
                    "File_" + std::to_string(d) + "_" + std::to_string(f) + (f % 2 ? ".TGA" : ".qvb");
                std::ofstream(dir / name) << name;
            }
        }
        for (int i = 0; i < 64; ++i) {
            const int d = (i * 7) % kDirectories;
            const int f = (i * 37) % kFilesPerDirectory;
            std::string name = "file_" + std::to_string(d) + "_" + std::to_string(f);
            name += f % 2 ? ".tga" : ".bmp";
            requests.push_back(i % 8 == 7 ? "missing_" + std::to_string(i) + ".tga" : name);
        }
        DataFile::IndexPaths paths;
        paths.dataDirectory = "\\data";
        for (const fs::path& dir : directories)
            paths.main.push_back(String(dir.string().c_str()));
        DataFile::BuildIndex(String(), paths);
    }
    ~Tree() {
        DataFile::ClearIndex();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::vector<fs::path> directories;
    std::vector<std::string> requests;
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

void BM_DataFileFind(benchmark::State& state) {
    Tree& tree = TheTree();
    std::vector<String> names;
    for (const std::string& request : tree.requests)
        names.emplace_back(request.c_str());
    size_t i = 0;
    for (auto _ : state) {
        DataFile file;
        benchmark::DoNotOptimize(file.Find(names[i++ % names.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataFileFind);

// The same lookups over one linked list of lower-cased names per directory.
void BM_LinkedListWalk(benchmark::State& state) {
    Tree& tree = TheTree();
    std::vector<ValueList<FileEntry>> lists(tree.directories.size());
    for (size_t d = 0; d < tree.directories.size(); ++d) {
        for (const auto& entry : fs::directory_iterator(tree.directories[d])) {
            FileEntry file;
            String key(entry.path().filename().string().c_str());
            key.ToLower();
            file.name = key;
            file.path = entry.path().string().c_str();
            lists[d].Prepend(file);
        }
    }
    auto find = [&](const String& key) -> const FileEntry* {
        for (const auto& list : lists) {
            for (const auto* node = list.Head(); node; node = node->next) {
                if (node->item.name == key)
                    return &node->item;
            }
        }
        return nullptr;
    };
    std::vector<String> keys;
    for (const std::string& request : tree.requests)
        keys.emplace_back(request.c_str());
    size_t i = 0;
    for (auto _ : state) {
        const String& key = keys[i++ % keys.size()];
        const FileEntry* found = find(key);
        if (!found && key.EndsWith(String(".bmp")))
            found = find(key.Left(key.Length() - 4) + ".qvb");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinkedListWalk);

// Direct mode: each lookup probes every directory on the disk until the name exists.
void BM_DirectProbe(benchmark::State& state) {
    Tree& tree = TheTree();
    FileLocator locator;
    for (const fs::path& dir : tree.directories)
        locator.AppendSearchPath(String(dir.string().c_str()));
    std::vector<FileName> names;
    for (const std::string& request : tree.requests)
        names.emplace_back(request.c_str());
    size_t i = 0;
    for (auto _ : state) {
        FileName result;
        benchmark::DoNotOptimize(locator.FindFile(result, names[i++ % names.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectProbe);

} // namespace
