/*
 * Loads the file "<body>.expected.json" that sits beside a test body and picks values out of it by
 * key through plain text search, not a JSON parser. ValueAt finds the first character after "key":
 * and skips spaces; Numbers then reads one number, or a bracketed list, with std::from_chars; Text
 * reads up to the next quote and does not handle escapes. A missing key makes ValueAt return the
 * text's length, so Numbers gives an empty list, Number gives −1 and Text gives an empty string.
 */
#pragma once

#include "tests/support/TestSupport.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {

// What the generator wrote beside a body: a flat JSON object of numbers, texts and number lists.
class Expected {
public:
    explicit Expected(const std::filesystem::path& body)
        : mText(qvtest::ReadFileBytes(body.string() + ".expected.json")) {}

    bool Empty() const { return mText.empty(); }

    std::vector<double> Numbers(const std::string& key) const {
        std::vector<double> out;
        std::size_t at = ValueAt(key);
        const bool list = at < mText.size() && mText[at] == '[';
        if (list)
            ++at;
        while (at < mText.size()) {
            while (at < mText.size() && (mText[at] == ' ' || mText[at] == '\n' || mText[at] == ','))
                ++at;
            // A number list ends at ']' or '}', and a value that from_chars cannot parse ends it
            // as well.
            if (at >= mText.size() || mText[at] == ']' || mText[at] == '}')
                break;
            double value = 0;
            const auto result = std::from_chars(mText.data() + at, mText.data() + mText.size(), value);
            if (result.ec != std::errc())
                break;
            out.push_back(value);
            at = static_cast<std::size_t>(result.ptr - mText.data());
            if (!list)
                break;
        }
        return out;
    }

    double Number(const std::string& key) const {
        const auto values = Numbers(key);
        return values.empty() ? -1.0 : values[0];
    }

    std::string Text(const std::string& key) const {
        const std::size_t at = ValueAt(key);
        if (at >= mText.size() || mText[at] != '"')
            return {};
        // With no closing quote, find returns npos and substr takes the rest of the text.
        return mText.substr(at + 1, mText.find('"', at + 1) - at - 1);
    }

private:
    std::size_t ValueAt(const std::string& key) const {
        // The first match anywhere in the text wins, even one inside a string value.
        const std::size_t found = mText.find("\"" + key + "\":");
        if (found == std::string::npos)
            return mText.size();
        // Skips the opening quote, the key, the closing quote and the colon: for "n": 4 found at
        // 0, at becomes 4 and then 5 after the space.
        std::size_t at = found + key.size() + 3;
        while (at < mText.size() && mText[at] == ' ')
            ++at;
        return at;
    }

    std::string mText;
};

} // namespace scenetest
