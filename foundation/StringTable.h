#pragma once

#include <map>

#include "foundation/String.h"

// The localized texts of "cv_string_table.txt", by case-sensitive key.
class StringTable {
public:
    StringTable() = default;
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // The one table of the program, made on first use.
    static StringTable& Instance();

    virtual void Clear();
    // Adds the file's key/value pairs; true only when its end marker "STRING_TABLE_END" was
    // reached. Pairs read before a failure stay.
    virtual bool Read(const String& fileName);
    // The value of the key, or false with the key itself as the result, so that the result can
    // always be shown.
    virtual bool Lookup(const String& key, String& result) const;
    virtual ~StringTable();

    std::size_t Size() const { return mTexts.size(); }

private:
    std::map<String, String> mTexts;
};
