/*
 * Reads the language folder names and turns the current index into a name or a path piece. Read
 * replaces the list. Name checks every index against the count, and AppendDirectory, AppendCurrent
 * and GetCurrent all look names up through it, reading the current index through the pointer the
 * options set.
 */
#include "foundation/LanguageList.h"

#include <fstream>

#include "foundation/FileName.h"
#include "foundation/Parser.h"
#include "platform/files/PathResolver.h"

namespace {

const char* const kListFileName = "languages.dir";

// Counts the bytes from the read position to the end, then puts the position back so the parser
// starts where the stream stood.
std::streamoff StreamSize(std::istream& stream) {
    const std::streampos start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg() - start;
    stream.seekg(start);
    return size;
}

} // namespace

LanguageList::~LanguageList() = default;

bool LanguageList::Read(const String& directory) {
    FileName file;
    file.SetName(kListFileName);
    file.SetDirectory(directory);

    std::ifstream stream;
    if (!qvplatform::OpenInputFile(stream, file.Text()) || !stream)
        return false;
    // Every name takes at least one byte, so a count beyond the file's size is damage, and
    // must not size the array.
    const std::streamoff size = StreamSize(stream);

    Parser parser(stream);
    try {
        String token;
        parser.ReadToken(token);
        const int32_t count = ParseInt(token.Text());
        // The old names go before the count is checked, so every bad count leaves an empty list. A
        // negative count is kept, and Name then refuses every index.
        mNames.reset();
        mCount = 0;
        if (count < 0) {
            mCount = count;
            return false;
        }
        // For example, a 20-byte file that claims 1000 names is refused.
        if (count > size)
            return false;
        // If ReadToken throws, the names it never reached stay as constructed while the count
        // still covers them.
        mNames = std::make_unique<String[]>(static_cast<std::size_t>(count));
        mCount = count;
        for (int32_t i = 0; i < count; ++i)
            parser.ReadToken(mNames[i]);
        return true;
    } catch (const Parser::ReadException&) {
        return false;
    }
}

const String* LanguageList::Name(int32_t index) const {
    if (index < 0 || index >= mCount || !mNames)
        return nullptr;
    return &mNames[index];
}

bool LanguageList::AppendDirectory(int32_t index, String& path, bool withSeparator) const {
    const String* name = Name(index);
    if (name == nullptr)
        return false;
    // A name left without text by a failed read is not the empty text: it still gets its
    // separator.
    if (name->HasBuffer() && name->Length() == 0)
        return true;
    if (withSeparator)
        path += '\\';
    path += *name;
    return true;
}

bool LanguageList::AppendCurrent(String& path, bool withSeparator) const {
    return AppendDirectory(CurrentIndex(), path, withSeparator);
}

const String& LanguageList::GetCurrent() const {
    static const String empty("");
    const String* name = Name(CurrentIndex());
    return name != nullptr ? *name : empty;
}
