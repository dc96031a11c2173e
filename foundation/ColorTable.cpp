/*
 * Holds the program's single table of named colours: Read parses a text file of name, red, green
 * and blue tokens until the end marker and packs each entry into one 32-bit value, and the getters
 * look a name up and turn the packed value into a 16-bit pixel or a float Colour.
 */
#include "foundation/ColorTable.h"

#include <fstream>

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/PixelFormat.h"
#include "platform/files/PathResolver.h"

namespace {

const char* const kEndMarker = "COLOR_TABLE_END";

// Only the low 8 bits of each number count.
uint32_t ParseChannel(const String& token) {
    // Example: a token of 300 keeps 300 & 0xFF = 44, so an out-of-range channel wraps rather than
    // failing the read.
    return static_cast<uint32_t>(ParseInt(token.Text())) & 0xFFu;
}

} // namespace

ColorTable& ColorTable::Instance() {
    static ColorTable table;
    return table;
}

ColorTable::~ColorTable() = default;

void ColorTable::Clear() {
    mColours.clear();
}

bool ColorTable::Read(const String& fileName) {
    std::ifstream stream;
    // With no name the stream stays unopened, and the parser is handed a stream that holds
    // nothing.
    if (fileName.HasBuffer())
        qvplatform::OpenInputFile(stream, fileName.Text());
    Parser parser(stream);
    try {
        String name;
        String red;
        String green;
        String blue;
        for (;;) {
            parser.ReadToken(name);
            // The marker is checked only where a name is expected, so a channel token is never
            // taken for it.
            if (name == kEndMarker)
                return true;
            parser.ReadToken(red);
            parser.ReadToken(green);
            parser.ReadToken(blue);
            // Example: red 255, green 128, blue 0 pack to 0x0080FF.
            const uint32_t packed = ParseChannel(red) | ParseChannel(green) << 8 | ParseChannel(blue) << 16;
            // The first entry of a name wins.
            mColours.try_emplace(name, packed);
        }
    } catch (const Parser::ReadException&) {
        Log() << "COLORTABLE: Could not read file " << fileName << '\n';
        Log().Emit();
        return false;
    }
}

uint32_t ColorTable::GetPacked(const String& name) const {
    const auto found = mColours.find(name);
    // A missing name gives kMissingPacked, which unpacks to 255 in each of the three channels.
    return found == mColours.end() ? kMissingPacked : found->second;
}

uint16_t ColorTable::GetValue16(const String& name) const {
    return PackedColourToPixel16(GetPacked(name));
}

uint16_t ColorTable::GetValue(const String& name) const {
    return GetValue16(name);
}

Colour ColorTable::GetColour(const String& name) const {
    const uint32_t packed = GetPacked(name);
    // The low three bytes go back to the 0-255 scale through the integer constructor with alpha
    // 255. Alpha is therefore always 1, and 0x0080FF gives red 1, green about 0.502 and blue 0.
    return Colour(static_cast<int32_t>(packed & 0xFF), static_cast<int32_t>((packed >> 8) & 0xFF),
                  static_cast<int32_t>((packed >> 16) & 0xFF), 255);
}
