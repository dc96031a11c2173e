#pragma once

#include <cstdint>
#include <map>

#include "foundation/Colour.h"
#include "foundation/String.h"

// The named colours of "cv_color_table.txt". Names are case-sensitive; a name the table lacks is
// white. Colours are kept packed: red | green << 8 | blue << 16.
class ColorTable {
public:
    static constexpr uint32_t kMissingPacked = 0xFFFFFF;

    ColorTable() = default;
    ColorTable(const ColorTable&) = delete;
    ColorTable& operator=(const ColorTable&) = delete;

    // The one table of the program, made on first use.
    static ColorTable& Instance();

    virtual void Clear();
    // Adds the file's entries; true only when its end marker "COLOR_TABLE_END" was reached.
    // Entries read before a failure stay.
    virtual bool Read(const String& fileName);
    virtual uint32_t GetPacked(const String& name) const;
    // The colour in the display's 16-bit pixel format; GetValue is the same.
    virtual uint16_t GetValue16(const String& name) const;
    virtual uint16_t GetValue(const String& name) const;
    virtual Colour GetColour(const String& name) const;
    virtual ~ColorTable();

    std::size_t Size() const { return mColours.size(); }

private:
    std::map<String, uint32_t> mColours;
};
