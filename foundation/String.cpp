/*
 * Implements String's owned, zero-filled buffer and its binary form. Every allocation goes through
 * AllocateZeroed, which adds a hidden NUL past mCapacity. Set and AssignStored either reuse a
 * large enough buffer, clearing it, or replace it, and the append operators grow the buffer to
 * exactly the size needed. Comparisons sort a null buffer before any text. WriteString stores the
 * full capacity, with zeros after the text; ReadString reads a count and its bytes, leaving the
 * String unchanged when the stream cannot supply them, then hands them to AssignStored.
 */
#include "foundation/String.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

namespace {

// Every buffer carries one hidden byte past its capacity that always holds a NUL, so a text
// read from a file that fills the whole capacity still ends.
char* AllocateZeroed(uint32_t capacity) {
    return new char[static_cast<size_t>(capacity) + 1]();
}

int Compare(const char* a, const char* b) {
    return std::strcmp(a, b); // compares as unsigned char
}

} // namespace

String::String(const char* text) {
    Set(text);
}

// The copy's capacity is the source's length plus one, not its capacity: copying a 10-byte buffer
// that holds "ab" yields capacity 3.
String::String(const String& other) {
    if (other.mText) {
        const uint32_t needed = other.Length() + 1;
        mText = AllocateZeroed(needed);
        mCapacity = needed;
        std::memcpy(mText, other.mText, needed);
    }
}

String::String(String&& other) noexcept : mText(other.mText), mCapacity(other.mCapacity) {
    other.mText = nullptr;
    other.mCapacity = 0;
}

String::~String() {
    delete[] mText;
}

String& String::operator=(const char* text) {
    if (text != mText)
        Set(text);
    return *this;
}

String& String::operator=(const String& other) {
    if (this != &other)
        Set(other.mText);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        delete[] mText;
        mText = other.mText;
        mCapacity = other.mCapacity;
        other.mText = nullptr;
        other.mCapacity = 0;
    }
    return *this;
}

void String::Set(const char* text) {
    if (!text) {
        Free();
        return;
    }
    // The argument may point into this buffer, which is zero-filled below.
    if (mText && text >= mText && text < mText + mCapacity) {
        const String copy(text);
        Set(copy.mText);
        return;
    }
    const size_t length = std::strlen(text);
    const uint32_t needed = static_cast<uint32_t>(length + 1);
    // Reuses the buffer when the text and its NUL fit. For example, Set("abc") on capacity 10
    // keeps capacity 10 and zero-fills it first, so no old bytes remain behind the new NUL.
    if (!mText || needed > mCapacity) {
        delete[] mText;
        mText = AllocateZeroed(needed);
        mCapacity = needed;
    } else {
        std::memset(mText, 0, mCapacity);
    }
    std::memcpy(mText, text, length + 1);
}

void String::Free() {
    delete[] mText;
    mText = nullptr;
    mCapacity = 0;
}

void String::Clear() {
    if (mText)
        std::memset(mText, 0, mCapacity);
}

// Replaces the buffer with an empty one of n bytes and discards the current text; zero or negative
// n leaves the string untouched.
void String::Reserve(int32_t n) {
    if (n <= 0)
        return;
    delete[] mText;
    mText = AllocateZeroed(static_cast<uint32_t>(n));
    mCapacity = static_cast<uint32_t>(n);
}

String& String::operator+=(char c) {
    const uint32_t length = Length();
    const uint32_t needed = length + 2;
    // The comparison is strict. With length 3 the new text needs 5 bytes including the NUL, so it
    // fits in place only when the capacity is at least 6; otherwise the buffer is reallocated to
    // exactly 5.
    if (needed < mCapacity) {
        mText[length] = c;
        mText[length + 1] = '\0';
        return *this;
    }
    // The grown buffer is zero-filled, so the byte after c is already the terminator.
    char* grown = AllocateZeroed(needed);
    if (mText)
        std::memcpy(grown, mText, length);
    grown[length] = c;
    delete[] mText;
    mText = grown;
    mCapacity = needed;
    return *this;
}

String& String::operator+=(const char* text) {
    if (!text || !*text)
        return *this;
    const uint32_t length = Length();
    const size_t extra = std::strlen(text);
    const uint32_t needed = static_cast<uint32_t>(length + extra + 1);
    if (needed < mCapacity) {
        std::memmove(mText + length, text, extra);
        mText[length + extra] = '\0';
        return *this;
    }
    char* grown = AllocateZeroed(needed);
    if (mText)
        std::memcpy(grown, mText, length);
    std::memcpy(grown + length, text, extra); // text may be this buffer: copy before freeing it
    delete[] mText;
    mText = grown;
    mCapacity = needed;
    return *this;
}

String& String::operator+=(const String& other) {
    return *this += other.mText;
}

uint32_t String::Length() const {
    return mText ? static_cast<uint32_t>(std::strlen(mText)) : 0;
}

// A negative start counts from 0; a start at or past the end, or a search for NUL, gives -1.
int32_t String::Find(int32_t start, char c) const {
    const int32_t length = static_cast<int32_t>(Length());
    if (start < 0)
        start = 0;
    if (start >= length || c == '\0')
        return -1;
    const char* hit = std::strchr(mText + start, c);
    return hit ? static_cast<int32_t>(hit - mText) : -1;
}

bool String::EndsWith(const String& suffix) const {
    if (!mText)
        return false;
    const uint32_t length = Length();
    const uint32_t suffixLength = suffix.Length();
    if (length < suffixLength)
        return false;
    // An empty suffix matches any string that has a buffer, even an empty one, but a string with
    // no buffer ends with nothing.
    return suffixLength == 0 || std::memcmp(mText + length - suffixLength, suffix.mText, suffixLength) == 0;
}

String String::Mid(uint32_t start, uint32_t count) const {
    // A string with no buffer gives one with no buffer; a start past the end or a zero count gives
    // the empty text.
    if (!mText)
        return String();
    const uint32_t length = Length();
    if (start >= length || count == 0)
        return String("");
    if (static_cast<uint64_t>(start) + count > length)
        return String(*this);
    std::vector<char> piece(mText + start, mText + start + count);
    piece.push_back('\0');
    return String(piece.data());
}

String String::Left(uint32_t n) const {
    return Mid(0, n);
}

String String::Right(uint32_t n) const {
    return Mid(Length() - n, n);
}

void String::ToUpper() {
    for (char* p = mText; p && *p; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    }
}

void String::ToLower() {
    for (char* p = mText; p && *p; ++p) {
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    }
}

void String::Replace(char from, char to) {
    for (char* p = mText; p && *p; ++p) {
        if (*p == from)
            *p = to;
    }
}

// Pointer equality first makes two null buffers equal; after that a null on either side is
// unequal, so no buffer never equals the empty text.
bool String::operator==(const char* other) const {
    if (other == mText)
        return true;
    if (!mText || !other)
        return false;
    return Compare(mText, other) == 0;
}

// With no buffer this string sorts first: it is less than any non-null text.
bool String::operator<(const char* other) const {
    if (!mText)
        return other != nullptr;
    if (!other)
        return false;
    return Compare(mText, other) < 0;
}

bool String::operator>(const char* other) const {
    if (!mText)
        return false;
    if (!other)
        return true;
    return Compare(mText, other) > 0;
}

bool String::operator<=(const char* other) const {
    if (!mText)
        return true;
    if (!other)
        return false;
    return Compare(mText, other) <= 0;
}

bool String::operator>=(const char* other) const {
    if (!mText)
        return other == nullptr;
    if (!other)
        return true;
    return Compare(mText, other) >= 0;
}

String operator+(const String& left, const char* right) {
    String result(left);
    result += right;
    return result;
}

String operator+(const char* left, const String& right) {
    String result(left);
    result += right;
    return result;
}

String operator+(const String& left, const String& right) {
    String result(left);
    result += right;
    return result;
}

std::ostream& operator<<(std::ostream& out, const String& s) {
    if (s.Text())
        out << s.Text();
    return out;
}

std::ostream& WriteString(std::ostream& out, const String& s) {
    ByteWriter writer(out);
    // The count is the capacity. A 64-byte buffer holding "ab" writes 4 count bytes, 2 text bytes
    // and 62 zeros.
    const uint32_t count = s.Capacity();
    writer.Write(count);
    if (count == 0)
        return out;
    // The text, then zeros: what lies behind the NUL in the buffer (old text, bytes a caller
    // wrote through Buffer) never reaches a file.
    const uint32_t length = std::min(s.Length(), count);
    writer.WriteBytes(s.Text(), length);
    static const char kZeros[256] = {};
    // Zeros are written in pieces of at most 256 from a static block, not from an allocation the
    // size of the padding.
    for (uint32_t left = count - length; left > 0;) {
        const uint32_t piece = std::min<uint32_t>(left, sizeof kZeros);
        writer.WriteBytes(kZeros, piece);
        left -= piece;
    }
    return out;
}

void String::AssignStored(const char* bytes, uint32_t count) {
    if (count == 0) {
        Clear();
        return;
    }
    // The buffer only grows here and never shrinks: a 3-byte record read into capacity 10 keeps
    // capacity 10.
    if (count > mCapacity) {
        delete[] mText;
        mText = AllocateZeroed(count);
        mCapacity = count;
    }
    std::memcpy(mText, bytes, count);
    // Without a NUL among the bytes read, old text behind them must not become part of it; and
    // the rest of a roomier buffer is cleared so that no old text stays in its spare capacity.
    std::memset(mText + count, 0, static_cast<size_t>(mCapacity - count) + 1);
}

std::istream& ReadString(std::istream& in, String& s) {
    BoundedReader reader(in);
    uint32_t count = 0;
    // When the count cannot be read, the function returns with the string untouched.
    if (!reader.Read(count))
        return in;
    if (count == 0) {
        // A stored count of zero comes from a writer with no buffer, since capacity is 0 only
        // then. Here it clears the text but keeps any buffer this string already has.
        s.Clear();
        return in;
    }
    // The text is taken aside so that a failed read leaves the string as it was: over memory
    // where it lies, a short text (a name) through the stack, and a longer count, which comes
    // from the file, in pieces, so that a count beyond the end of the stream fails the read
    // instead of allocating what the file cannot hold.
    constexpr uint32_t kShort = 256;
    constexpr uint32_t kPiece = 64 * 1024;
    char shortText[kShort];
    std::vector<char> data;
    uint64_t available = 0;
    const unsigned char* inPlace = reader.Peek(available);
    // Bytes are taken straight from the reader's memory only when it holds the whole count;
    // otherwise they are copied through the stream.
    const bool whereItLies = inPlace != nullptr && available >= count;
    const char* text = shortText;
    if (whereItLies) {
        text = reinterpret_cast<const char*>(inPlace);
    } else if (count <= kShort) {
        in.read(shortText, static_cast<std::streamsize>(count));
        if (static_cast<size_t>(in.gcount()) != count) {
            in.setstate(std::ios::failbit);
            return in;
        }
    } else {
        // Growing by at most 64 KiB at a time means a damaged count larger than the stream
        // allocates only a little past what was actually read before failing.
        while (data.size() < count) {
            const size_t want = std::min<size_t>(kPiece, count - data.size());
            const size_t have = data.size();
            data.resize(have + want);
            in.read(data.data() + have, static_cast<std::streamsize>(want));
            if (static_cast<size_t>(in.gcount()) != want) {
                in.setstate(std::ios::failbit);
                return in;
            }
        }
        text = data.data();
    }
    s.AssignStored(text, count);
    // Skipped only after AssignStored has copied the bytes, because text points into the reader's
    // memory until then.
    if (whereItLies)
        reader.Skip(count);
    return in;
}
