#include "editor/ActorLists.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/DataFile.h"
#include "foundation/Parser.h"
#include "foundation/StringTable.h"
#include "platform/files/PathResolver.h"

namespace {

constexpr const char* kUniformFile = "uniforms.itm";
constexpr const char* kActorExtension = ".act";
// Each uniform record: its name key and three tokens the editor does not use.
constexpr int32_t kIgnoredTokensPerUniform = 3;

bool HasActorExtension(const std::string& name) {
    const std::string extension(kActorExtension);
    if (name.size() <= extension.size())
        return false;
    return std::equal(extension.begin(), extension.end(),
                      name.end() - static_cast<std::ptrdiff_t>(extension.size()), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

void ReadUniformList(std::vector<String>& names) {
    DataFile file;
    if (!file.Find(kUniformFile))
        return;
    std::ifstream stream;
    if (!qvplatform::OpenInputFile(stream, file.Text() != nullptr ? file.Text() : ""))
        return;
    Parser parser(stream);
    if (!parser.NextToken())
        return;
    const long count = std::strtol(parser.Token(), nullptr, 10);
    // The count is only a promise: the list grows by the records actually read, so a count far
    // above what the file holds allocates nothing.
    names.clear();
    for (long i = 0; i < count; ++i) {
        if (!parser.NextToken())
            return;
        String name;
        StringTable::Instance().Lookup(String(parser.Token()), name);
        for (int32_t k = 0; k < kIgnoredTokensPerUniform; ++k) {
            if (!parser.NextToken())
                return;
        }
        names.push_back(name);
    }
}

void ReadActorList(const String& actorDirectory, std::vector<String>& names) {
    const auto folder =
        qvplatform::ResolvePath(actorDirectory.Text() != nullptr ? actorDirectory.Text() : "");
    if (!folder)
        return;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(*folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && HasActorExtension(it->path().filename().string()))
            files.push_back(it->path());
    }
    if (files.empty())
        return;
    // Directory order differs between file systems; file-name order is the same everywhere.
    std::sort(files.begin(), files.end());
    names.clear();
    for (const std::filesystem::path& path : files) {
        std::ifstream stream(path, std::ios::binary);
        Parser parser(stream);
        // A file without a name adds no entry: an empty line could be chosen into the mission.
        if (!parser.NextToken() || parser.Token()[0] == '\0')
            continue;
        String name(parser.Token());
        NameToLastFirst(name);
        names.push_back(name);
    }
}

void NameToLastFirst(String& name) {
    const int32_t blank = name.Find(0, ' ');
    if (blank < 0)
        return;
    const uint32_t at = static_cast<uint32_t>(blank);
    const String first = name.Left(at);
    const String rest = name.Mid(at + 1, name.Length() - at - 1);
    name = rest + ", " + first;
}
