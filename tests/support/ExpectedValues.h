#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// One value of a JSON text, such as the generator's expected-values file beside each sample
// file. Read here, apart from every reader under test, so that a test compares two readings.
// An accessor used on a value of another kind, or a key that is not there, fails the running
// test and gives an empty value, so that a test never passes by comparing nothing.
class JsonValue {
public:
    enum class Kind { kNull, kBool, kNumber, kText, kList, kObject };
    using List = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;

    JsonValue() = default;
    static JsonValue OfBool(bool value);
    static JsonValue OfNumber(double value);
    static JsonValue OfText(std::string value);
    static JsonValue OfList(List items);
    static JsonValue OfObject(Object members);

    Kind GetKind() const { return mKind; }
    bool Bool() const;
    double Number() const;
    // A number that must be whole.
    int64_t Integer() const;
    // On a temporary value these give copies, so that a reference bound to them stays valid.
    const std::string& Text() const&;
    std::string Text() const&& { return Text(); }
    const List& Items() const&;
    List Items() const&& { return Items(); }
    const Object& Members() const&;
    Object Members() const&& { return Members(); }

    bool Has(const std::string& key) const;
    JsonValue operator[](const std::string& key) const;

    // Every number of the value, lists within lists flattened, in order: a lone number gives one.
    std::vector<double> Numbers() const;
    std::vector<int64_t> Integers() const;
    // The texts of a list of texts.
    std::vector<std::string> Texts() const;

private:
    void Flatten(std::vector<double>& out) const;

    Kind mKind = Kind::kNull;
    bool mBool = false;
    double mNumber = 0.0;
    std::string mText;
    // Shared and never changed after parsing, so that copies stay cheap.
    std::shared_ptr<const List> mItems;
    std::shared_ptr<const Object> mMembers;
};

// The value of a whole JSON text (RFC 8259), or nothing with the reason and the byte offset in
// error.
std::optional<JsonValue> TryParseJson(const std::string& text, std::string* error = nullptr);

// The values the generator wrote beside a sample file, <file>.expected.json; a missing or
// malformed file fails the running test and gives a null value.
JsonValue ExpectedValues(const std::filesystem::path& file);

} // namespace qvtest
