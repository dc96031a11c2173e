/*
 * Opens a file through FileBytes and reads it token by token with a Parser; running out of tokens
 * throws, and numbers are parsed from the token text.
 */
#include "tools/files/ToolTextReader.h"

#include "foundation/FileName.h"

bool ToolTextReader::Open(const String& path) {
    std::istream* in = mBytes.Open(FileName(path));
    if (in == nullptr)
        return false;
    mParser = std::make_unique<Parser>(*in);
    return true;
}

String ToolTextReader::ReadText() {
    // Also throws when Open has not succeeded, since no parser exists yet.
    if (!mParser || !mParser->NextToken())
        throw Parser::ReadException();
    return String(mParser->Token());
}

int32_t ToolTextReader::ReadInt() {
    return ParseInt(ReadText().Text());
}

float ToolTextReader::ReadFloat() {
    return ParseFloat(ReadText().Text());
}
