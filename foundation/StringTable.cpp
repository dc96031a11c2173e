/*
 * Holds one process-wide map from key text to value text, filled from token pairs read until the
 * end marker.
 */
#include "foundation/StringTable.h"

#include <fstream>

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "platform/files/PathResolver.h"

namespace {

const char* const kEndMarker = "STRING_TABLE_END";

} // namespace

StringTable& StringTable::Instance() {
    static StringTable table;
    return table;
}

StringTable::~StringTable() = default;

void StringTable::Clear() {
    mTexts.clear();
}

bool StringTable::Read(const String& fileName) {
    std::ifstream stream;
    if (fileName.HasBuffer())
        qvplatform::OpenInputFile(stream, fileName.Text());
    Parser parser(stream);
    // Reads alternating key and value tokens. A parser exception before the end marker logs the
    // file name and returns false; pairs already added stay in the table.
    try {
        String key;
        String value;
        for (;;) {
            parser.ReadToken(key);
            if (key == kEndMarker)
                return true;
            parser.ReadToken(value);
            // The first value of a key wins.
            mTexts.try_emplace(key, value);
        }
    } catch (const Parser::ReadException&) {
        Log() << "STRINGTABLE: Could not read file " << fileName << '\n';
        Log().Emit();
        return false;
    }
}

bool StringTable::Lookup(const String& key, String& result) const {
    const auto found = mTexts.find(key);
    if (found == mTexts.end()) {
        // A missing key returns false, with the key itself as the result.
        result = key;
        return false;
    }
    result = found->second;
    return true;
}
