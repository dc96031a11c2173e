/*
 * Checks ByteWriter's output format. Each Write puts a value out least significant byte first,
 * whether integer, float or enum, and WriteArray and WriteBytes emit elements in order, with
 * nothing for a count of zero. BoundedReader reads the result back, and once the stream has
 * failed, Write returns false and Ok reports the failure.
 */
#include "foundation/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/BoundedReader.h"

namespace {

// Casts each int to char so values above 127 become the single byte they name.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

} // namespace

TEST(ByteWriter, WritesEachFieldLeastSignificantByteFirst) {
    // An enum class with a 16-bit underlying type is written as two bytes, low byte first.
    enum class Kind : uint16_t { Far = 0x0102 };
    std::ostringstream out;
    ByteWriter writer(out);
    writer.Write<uint8_t>(0xAB);
    writer.Write<uint16_t>(0x1234);
    writer.Write<uint32_t>(0xDEADBEEF);
    writer.Write<int32_t>(-2);
    writer.Write(1.0f);  // 0x3F800000
    writer.Write(-2.5f); // 0xC0200000
    writer.Write(Kind::Far);
    EXPECT_TRUE(writer.Ok());
    EXPECT_EQ(out.str(), Bytes({0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFF, 0xFF,
                                0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0, 0x02, 0x01}));
}

TEST(ByteWriter, ArraysAndRawBytesGoOutInOrder) {
    const uint16_t indices[3] = {1, 0x0203, 0xFFFF};
    const char text[] = {'a', 'b', '\0'};
    std::ostringstream out;
    ByteWriter writer(out);
    writer.WriteArray(indices, 3);
    writer.WriteArray(indices, 0);
    writer.WriteBytes(text, sizeof text);
    EXPECT_TRUE(writer.Ok());
    EXPECT_EQ(out.str(), Bytes({0x01, 0x00, 0x03, 0x02, 0xFF, 0xFF, 'a', 'b', 0}));
}

TEST(ByteWriter, WhatItWritesTheBoundedReaderReadsBack) {
    const float values[2] = {3.25f, -0.0f};
    std::stringstream stream;
    ByteWriter writer(stream);
    writer.Write<uint64_t>(0x0123456789ABCDEFull);
    writer.WriteArray(values, 2);

    BoundedReader reader(stream);
    uint64_t wide = 0;
    float back[2] = {};
    ASSERT_TRUE(reader.Read(wide));
    ASSERT_TRUE(reader.ReadArray(back, 2));
    EXPECT_EQ(wide, 0x0123456789ABCDEFull);
    EXPECT_EQ(back[0], 3.25f);
    EXPECT_TRUE(std::signbit(back[1]));
    // Nothing left over shows the reader consumed exactly the 8 + 2 * 4 bytes written.
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST(ByteWriter, AFailedStreamIsReportedAndTakesNothingMore) {
    std::ostringstream out;
    ByteWriter writer(out);
    writer.Write<uint32_t>(7);
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(writer.Write<uint32_t>(8));
    EXPECT_FALSE(writer.Ok());
    out.clear();
    // Only the first value's four bytes reached the stream; the write after the badbit added none.
    EXPECT_EQ(out.str(), Bytes({7, 0, 0, 0}));
}
