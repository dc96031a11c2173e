/*
 * Parses a JSON text into trees of JsonValue with a hand-written recursive-descent Parser, and
 * gives the typed accessors that tests read those trees with. Parser walks one string with a
 * single byte offset. Each Value call looks at the next byte and hands off to the object, list,
 * text, literal or number routine, and all of them advance that shared offset. The first failure's
 * reason is kept, and the offset where parsing stopped is added to it. An accessor used on the
 * wrong kind reports a non-fatal gtest failure and returns a default or a shared empty fallback,
 * so the test goes on but cannot pass. ExpectedValues ties this to the expected-values file beside
 * a sample file.
 */
#include "tests/support/ExpectedValues.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace qvtest {

namespace {

// Empty fallbacks that Text, Items and Members return by reference on a kind mismatch; they live
// at namespace scope so the returned reference outlives the call.
const std::string kNoText;
const JsonValue::List kNoItems;
const JsonValue::Object kNoMembers;

// Wording for failure messages only; the trailing return covers a value outside the listed
// enumerators, which the switch does not handle.
const char* KindName(JsonValue::Kind kind) {
    switch (kind) {
    case JsonValue::Kind::kNull:
        return "null";
    case JsonValue::Kind::kBool:
        return "a boolean";
    case JsonValue::Kind::kNumber:
        return "a number";
    case JsonValue::Kind::kText:
        return "a text";
    case JsonValue::Kind::kList:
        return "a list";
    case JsonValue::Kind::kObject:
        return "an object";
    }
    return "?";
}

// Holds a reference to the text, so the text must outlive the Parser; TryParseJson builds one per
// call and drops it when the call returns.
class Parser {
public:
    explicit Parser(const std::string& text) : mText(text) {}

    // One value, then nothing but whitespace: for "1 2", NumberValue stops at offset 1, SkipSpace
    // moves to 2, and 2 is not the size 3, so the result is "text after the value at byte 2".
    std::optional<JsonValue> Document(std::string* error) {
        std::optional<JsonValue> value = Value(0);
        SkipSpace();
        if (value && mAt != mText.size())
            value = Fail("text after the value");
        // mAt is wherever parsing stopped, which for a failure inside a nested value lies within
        // that value, not at its start.
        if (!value && error != nullptr)
            *error = mError + " at byte " + std::to_string(mAt);
        return value;
    }

private:
    // Far deeper than any expected-values file; keeps a damaged one from exhausting the stack.
    static constexpr int kMaxDepth = 64;

    // Only the first reason is kept, so a later Fail on the way back out cannot replace the one
    // that actually stopped parsing.
    std::optional<JsonValue> Fail(const char* why) {
        if (mError.empty())
            mError = why;
        return std::nullopt;
    }

    // Only the four whitespace characters of the JSON grammar are skipped.
    void SkipSpace() {
        while (mAt < mText.size() &&
               (mText[mAt] == ' ' || mText[mAt] == '\t' || mText[mAt] == '\n' || mText[mAt] == '\r'))
            ++mAt;
    }

    // Skips whitespace first and consumes nothing when the character is absent, so callers can
    // probe for ',' and then fall back to checking for the closing bracket.
    bool Take(char c) {
        SkipSpace();
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }

    // Matches exactly at mAt without skipping space; near the end compare sees a shorter substring
    // and fails, so "tru" is refused.
    bool TakeWord(const char* word) {
        const std::string w(word);
        if (mText.compare(mAt, w.size(), w) != 0)
            return false;
        mAt += w.size();
        return true;
    }

    // depth counts enclosing lists and objects from 0 at the top; Value(65) fails, so 65 nested
    // brackets parse and a 66th is refused.
    std::optional<JsonValue> Value(int depth) {
        if (depth > kMaxDepth)
            return Fail("nested too deeply");
        SkipSpace();
        if (mAt >= mText.size())
            return Fail("a value is missing");
        const char c = mText[mAt];
        if (c == '{')
            return ObjectValue(depth);
        if (c == '[')
            return ListValue(depth);
        if (c == '"') {
            std::optional<std::string> text = Text();
            if (!text)
                return std::nullopt;
            return JsonValue::OfText(std::move(*text));
        }
        // Literals are tried before numbers; anything else falls through to NumberValue, which
        // reports "not a value" for a byte that cannot start a number.
        if (TakeWord("true"))
            return JsonValue::OfBool(true);
        if (TakeWord("false"))
            return JsonValue::OfBool(false);
        if (TakeWord("null"))
            return JsonValue();
        return NumberValue();
    }

    // Entered with mAt on '{'. A repeated key keeps its last value, because the map entry is
    // assigned over.
    std::optional<JsonValue> ObjectValue(int depth) {
        ++mAt;
        JsonValue::Object members;
        if (Take('}'))
            return JsonValue::OfObject(std::move(members));
        do {
            SkipSpace();
            if (mAt >= mText.size() || mText[mAt] != '"')
                return Fail("a key must be a text");
            std::optional<std::string> key = Text();
            if (!key)
                return std::nullopt;
            if (!Take(':'))
                return Fail("':' must follow a key");
            std::optional<JsonValue> value = Value(depth + 1);
            if (!value)
                return std::nullopt;
            members[*key] = std::move(*value);
        } while (Take(','));
        // A trailing comma never reaches here: for {"a": 1,} the loop's next pass finds '}' where
        // a quote must be and reports that a key must be a text.
        if (!Take('}'))
            return Fail("',' or '}' must follow a member");
        return JsonValue::OfObject(std::move(members));
    }

    // Entered with mAt on '['. For "[1,]" the second Value sees ']' and fails in NumberValue with
    // "not a value".
    std::optional<JsonValue> ListValue(int depth) {
        ++mAt;
        JsonValue::List items;
        if (Take(']'))
            return JsonValue::OfList(std::move(items));
        do {
            std::optional<JsonValue> value = Value(depth + 1);
            if (!value)
                return std::nullopt;
            items.push_back(std::move(*value));
        } while (Take(','));
        if (!Take(']'))
            return Fail("',' or ']' must follow an item");
        return JsonValue::OfList(std::move(items));
    }

    // True only when at least one digit was consumed.
    bool Digits() {
        const std::size_t start = mAt;
        while (mAt < mText.size() && mText[mAt] >= '0' && mText[mAt] <= '9')
            ++mAt;
        return mAt > start;
    }

    std::optional<JsonValue> NumberValue() {
        // The grammar is checked here: from_chars alone would also take "inf", "1." and "01".
        const std::size_t start = mAt;
        // Indexing without a bounds check is fine here because Value has already checked that mAt
        // is below the size.
        if (mText[mAt] == '-')
            ++mAt;
        // A leading zero is taken on its own, so "01" stops after the '0' and Document then
        // reports text after the value.
        if (mAt < mText.size() && mText[mAt] == '0')
            ++mAt;
        else if (!Digits())
            return Fail("not a value");
        if (mAt < mText.size() && mText[mAt] == '.') {
            ++mAt;
            if (!Digits())
                return Fail("a fraction needs digits");
        }
        if (mAt < mText.size() && (mText[mAt] == 'e' || mText[mAt] == 'E')) {
            ++mAt;
            if (mAt < mText.size() && (mText[mAt] == '+' || mText[mAt] == '-'))
                ++mAt;
            if (!Digits())
                return Fail("an exponent needs digits");
        }
        double value = 0.0;
        // from_chars ignores the global locale, so a comma locale cannot change the result;
        // "1e999" passes the grammar check but gives result_out_of_range here.
        const auto result = std::from_chars(mText.data() + start, mText.data() + mAt, value);
        if (result.ec != std::errc() || result.ptr != mText.data() + mAt)
            return Fail("number out of range");
        return JsonValue::OfNumber(value);
    }

    // Reads four hex digits. When fewer than four bytes remain it consumes nothing; on a bad
    // digit, mAt has already moved past that digit.
    std::optional<uint32_t> Hex4() {
        if (mText.size() - mAt < 4)
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = mText[mAt++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }

    // Encodes one code point as one to four bytes; for U+00E9, 0xC0|(0xE9>>6) is 0xC3 and
    // 0x80|(0xE9&0x3F) is 0xA9.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // A text from its opening quote; escapes decoded, \u escapes (and their surrogate pairs) as
    // UTF-8.
    std::optional<std::string> Text() {
        // Steps past the opening quote, which Value or ObjectValue has already seen.
        ++mAt;
        std::string out;
        for (;;) {
            if (mAt >= mText.size()) {
                Fail("a text is not closed");
                return std::nullopt;
            }
            const char c = mText[mAt++];
            if (c == '"')
                return out;
            // Raw bytes below 0x20 must be escaped; bytes from 0x80 up are copied unchanged, so
            // UTF-8 in the file passes straight through.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("a control character inside a text");
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (mAt >= mText.size()) {
                Fail("a text is not closed");
                return std::nullopt;
            }
            const char e = mText[mAt++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::optional<uint32_t> code = Hex4();
                if (!code) {
                    Fail("\\u needs four hex digits");
                    return std::nullopt;
                }
                if (*code >= 0xD800 && *code < 0xDC00) {
                    std::optional<uint32_t> low;
                    if (TakeWord("\\u"))
                        low = Hex4();
                    if (!low || *low < 0xDC00 || *low >= 0xE000) {
                        Fail("a high surrogate without its low half");
                        return std::nullopt;
                    }
                    code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xDC00 && *code < 0xE000) {
                    Fail("a low surrogate alone");
                    return std::nullopt;
                }
                AppendUtf8(out, *code);
                break;
            }
            default:
                Fail("an unknown escape");
                return std::nullopt;
            }
        }
    }

    const std::string& mText;
    std::size_t mAt = 0;
    std::string mError;
};

} // namespace

// Each factory starts from a default kNull value and sets the kind and the one field that goes
// with it.
JsonValue JsonValue::OfBool(bool value) {
    JsonValue v;
    v.mKind = Kind::kBool;
    v.mBool = value;
    return v;
}

JsonValue JsonValue::OfNumber(double value) {
    JsonValue v;
    v.mKind = Kind::kNumber;
    v.mNumber = value;
    return v;
}

JsonValue JsonValue::OfText(std::string value) {
    JsonValue v;
    v.mKind = Kind::kText;
    v.mText = std::move(value);
    return v;
}

JsonValue JsonValue::OfList(List items) {
    JsonValue v;
    v.mKind = Kind::kList;
    // Held as shared_ptr to const, so copying a JsonValue copies only the pointer and the list can
    // never be changed afterwards.
    v.mItems = std::make_shared<const List>(std::move(items));
    return v;
}

JsonValue JsonValue::OfObject(Object members) {
    JsonValue v;
    v.mKind = Kind::kObject;
    v.mMembers = std::make_shared<const Object>(std::move(members));
    return v;
}

// On the wrong kind, the failure is recorded and the default false in mBool is returned.
bool JsonValue::Bool() const {
    if (mKind != Kind::kBool)
        ADD_FAILURE() << "expected value: a boolean wanted, " << KindName(mKind) << " found";
    return mBool;
}

double JsonValue::Number() const {
    if (mKind != Kind::kNumber)
        ADD_FAILURE() << "expected value: a number wanted, " << KindName(mKind) << " found";
    return mNumber;
}

// A non-number has already failed inside Number() and comes back as 0.0, which passes the
// whole-number check, so only one failure is reported; 2.5 or NaN fails here instead.
int64_t JsonValue::Integer() const {
    const double value = Number();
    // 2^63 is exact as a double; anything from there up does not fit.
    if (std::trunc(value) != value || value < -9223372036854775808.0 || value >= 9223372036854775808.0) {
        ADD_FAILURE() << "expected value: a whole number wanted, " << value << " found";
        return 0;
    }
    return static_cast<int64_t>(value);
}

const std::string& JsonValue::Text() const& {
    if (mKind != Kind::kText) {
        ADD_FAILURE() << "expected value: a text wanted, " << KindName(mKind) << " found";
        return kNoText;
    }
    return mText;
}

const JsonValue::List& JsonValue::Items() const& {
    if (mKind != Kind::kList) {
        ADD_FAILURE() << "expected value: a list wanted, " << KindName(mKind) << " found";
        return kNoItems;
    }
    return *mItems;
}

const JsonValue::Object& JsonValue::Members() const& {
    if (mKind != Kind::kObject) {
        ADD_FAILURE() << "expected value: an object wanted, " << KindName(mKind) << " found";
        return kNoMembers;
    }
    return *mMembers;
}

// Never fails the test: a value of any other kind simply has no keys.
bool JsonValue::Has(const std::string& key) const {
    return mKind == Kind::kObject && mMembers->count(key) != 0;
}

// On a non-object, Members() has already failed and given the empty map, so the second failure is
// added only for a key missing from a real object.
JsonValue JsonValue::operator[](const std::string& key) const {
    const Object& members = Members();
    const auto found = members.find(key);
    if (found == members.end()) {
        if (mKind == Kind::kObject)
            ADD_FAILURE() << "expected value: no \"" << key << "\"";
        return JsonValue();
    }
    return found->second;
}

// Recurses through nested lists, and an empty list adds nothing; any other leaf goes through
// Number(), so a text or null inside fails the test and adds 0.0 in its place.
void JsonValue::Flatten(std::vector<double>& out) const {
    if (mKind == Kind::kList) {
        for (const JsonValue& item : *mItems)
            item.Flatten(out);
    } else {
        out.push_back(Number());
    }
}

std::vector<double> JsonValue::Numbers() const {
    std::vector<double> out;
    Flatten(out);
    return out;
}

// Each number is wrapped again so that Integer's whole-number check applies to every element; a
// fractional one fails and becomes 0.
std::vector<int64_t> JsonValue::Integers() const {
    std::vector<int64_t> out;
    for (double value : Numbers())
        out.push_back(OfNumber(value).Integer());
    return out;
}

// On a non-list, Items() fails and gives the empty list, so the result is empty; a non-text item
// fails in Text() and adds an empty string.
std::vector<std::string> JsonValue::Texts() const {
    std::vector<std::string> out;
    for (const JsonValue& item : Items())
        out.push_back(item.Text());
    return out;
}

std::optional<JsonValue> TryParseJson(const std::string& text, std::string* error) {
    return Parser(text).Document(error);
}

JsonValue ExpectedValues(const std::filesystem::path& file) {
    // The suffix is appended to the whole file name rather than replacing its extension: a/b.bin
    // gives a/b.bin.expected.json.
    const std::filesystem::path json = file.string() + ".expected.json";
    if (!std::filesystem::is_regular_file(json)) {
        ADD_FAILURE() << "no expected values: " << json;
        return JsonValue();
    }
    std::string error;
    std::optional<JsonValue> value = TryParseJson(ReadFileBytes(json), &error);
    if (!value) {
        ADD_FAILURE() << json << ": " << error;
        return JsonValue();
    }
    return *value;
}

} // namespace qvtest
