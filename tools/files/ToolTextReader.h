#pragma once

#include "foundation/FileBytes.h"
#include "foundation/Parser.h"
#include "foundation/String.h"

#include <cstdint>
#include <memory>

// A tool file opened whole for its token reader. Every Read throws Parser::ReadException when
// the file has no token left, as the readers expect.
class ToolTextReader {
public:
    // False when the file cannot be opened (missing, empty, not a regular file).
    bool Open(const String& path);

    String ReadText();
    int32_t ReadInt();
    float ReadFloat();

private:
    FileBytes mBytes;
    std::unique_ptr<Parser> mParser;
};
