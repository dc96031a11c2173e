#pragma once

#include <cstdint>
#include <memory>

#include "foundation/String.h"

// The language folder names of "languages.dir". The current language is an index into them (the
// "Language" option), which turns into the sub-folder that holds that language's texts.
class LanguageList {
public:
    LanguageList() = default;
    LanguageList(const LanguageList&) = delete;
    LanguageList& operator=(const LanguageList&) = delete;
    virtual ~LanguageList();

    // Reads "languages.dir" in the folder: a count, then that many names. False, without a log
    // line, when the file does not open, the count is negative or larger than the file could hold,
    // or a name is missing; names read before a missing one stay.
    bool Read(const String& directory);

    // Appends the language's name to the path, after a backslash when withSeparator is set. An
    // empty name appends nothing. False, with the path unchanged, for an index outside the list.
    bool AppendDirectory(int32_t index, String& path, bool withSeparator) const;
    bool AppendCurrent(String& path, bool withSeparator) const;
    // The current language's name, or the empty text when the index is outside the list.
    const String& GetCurrent() const;

    // Where the current index (the "Language" option) lives; the options point it at their own
    // field. Without one the index is 0, the option's default.
    void SetCurrentIndexSource(const int32_t* languageOption) { mCurrentIndex = languageOption; }
    int32_t CurrentIndex() const { return mCurrentIndex != nullptr ? *mCurrentIndex : 0; }

    int32_t Count() const { return mCount; }
    // The name at the index, or null outside the list.
    const String* Name(int32_t index) const;

private:
    int32_t mCount = 0;
    std::unique_ptr<String[]> mNames;
    const int32_t* mCurrentIndex = nullptr;
};
