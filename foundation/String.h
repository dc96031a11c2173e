#pragma once

#include <cstdint>
#include <iosfwd>

// The system's one text type: an owned, NUL-terminated buffer of 8-bit characters with its
// capacity, or no buffer at all. "No buffer" and "the empty text" are different values: the
// first sorts before every text and is unequal to the empty text.
class String {
public:
    String() = default;
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    virtual ~String();

    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;

    void Set(const char* text);
    void Free();
    void Clear();
    void Reserve(int32_t n);

    String& operator+=(char c);
    String& operator+=(const char* text);
    String& operator+=(const String& other);

    // The text, or null when there is no buffer.
    const char* Text() const { return mText; }
    char* Buffer() { return mText; }
    uint32_t Capacity() const { return mCapacity; }
    bool HasBuffer() const { return mText != nullptr; }

    uint32_t Length() const;
    int32_t Find(int32_t start, char c) const;
    bool EndsWith(const String& suffix) const;

    String Mid(uint32_t start, uint32_t count) const;
    String Left(uint32_t n) const;
    String Right(uint32_t n) const;

    void ToUpper();
    void ToLower();
    void Replace(char from, char to);

    bool operator==(const char* other) const;
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator<(const char* other) const;
    bool operator>(const char* other) const;
    bool operator<=(const char* other) const;
    bool operator>=(const char* other) const;
    bool operator==(const String& other) const { return *this == other.mText; }
    bool operator!=(const String& other) const { return !(*this == other.mText); }
    bool operator<(const String& other) const { return *this < other.mText; }
    bool operator>(const String& other) const { return *this > other.mText; }
    bool operator<=(const String& other) const { return *this <= other.mText; }
    bool operator>=(const String& other) const { return *this >= other.mText; }

    // The text of a stored string of count bytes (its binary form's buffer): an empty count
    // clears the text, otherwise the buffer grows to count if it must and holds exactly those
    // bytes, the rest of it cleared.
    void AssignStored(const char* bytes, uint32_t count);

    friend std::istream& ReadString(std::istream& in, String& s);

private:
    char* mText = nullptr;
    uint32_t mCapacity = 0;
};

String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
String operator+(const String& left, const String& right);

std::ostream& operator<<(std::ostream& out, const String& s);

// Binary form: u32 count (the writer's capacity, not its length), then the whole buffer.
std::ostream& WriteString(std::ostream& out, const String& s);
// Refuses (sets failbit, leaves the String unchanged) a count larger than what the stream still
// holds, so a damaged file cannot make it allocate without bound.
std::istream& ReadString(std::istream& in, String& s);
