/*
 * Tests Light's defaults and ids, and its binary record. The record holds a 4-byte little-endian
 * count with the name and its terminator, then the kind, then the float fields in a fixed order,
 * then one on byte. Read must take exactly that many bytes, fill only what the record holds and
 * change nothing when the input is short; Write must give back the same bytes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "renderer/Light.h"
#include "tests/support/ByteBuilder.h"

using qvtest::ByteBuilder;

namespace {

// The record of a light named "lamp" built byte by byte, in the file's field order.
std::string LampRecord() {
    // Text writes a 4-byte count and "lamp" with its terminator, 9 bytes in all, so the kind
    // starts at byte 9.
    ByteBuilder b;
    b.Text("lamp").U32(6);
    b.F32(0).F32(-1).F32(0);         // direction
    b.F32(10).F32(20).F32(30);       // position
    b.F32(45).F32(0.5f).F32(0.5f);   // cone angle, sine and cosine squared
    b.F32(1).F32(0.25f).F32(0.125f); // attenuation
    b.F32(500);                      // range
    // Ambient, diffuse and specular colours as R, G, B, A.
    b.F32(0.1f).F32(0.2f).F32(0.3f).F32(1);
    b.F32(0.4f).F32(0.5f).F32(0.6f).F32(1);
    b.F32(0.7f).F32(0.8f).F32(0.9f).F32(1);
    b.F32(0).F32(0).F32(0.5f).F32(0.75f); // orientation
    std::string bytes = b.Str();
    // The closing byte is the on flag, read into mOn.
    bytes.push_back('\x01');
    return bytes;
}

TEST(Light, NewLightHasTheDocumentedDefaultsAndTheNextId) {
    // Ids come from one counter, so two lights made in a row take the peeked id and the one after
    // it.
    const uint32_t next = Light::PeekNextId();
    Light a;
    Light b;
    EXPECT_EQ(a.mId, next);
    EXPECT_EQ(b.mId, next + 1);
    EXPECT_EQ(a.mKind, 3u);
    EXPECT_EQ(a.mOn, 0);
    EXPECT_EQ(a.mRevision, 0u);
    EXPECT_FLOAT_EQ(a.mIntensity, 1.0f);
    // sin² 1 and cos² 0 are the values of a 90° cone.
    EXPECT_FLOAT_EQ(a.mConeSin2, 1.0f);
    EXPECT_FLOAT_EQ(a.mConeCos2, 0.0f);
    EXPECT_FLOAT_EQ(a.mDirection.x, 1.0f);
    EXPECT_FLOAT_EQ(a.mDiffuse.g, 1.0f);
    a.Enable();
    EXPECT_EQ(a.mOn, 1);
    a.Disable();
    EXPECT_EQ(a.mOn, 0);
}

TEST(Light, ReadsTheRecordFieldByFieldAndKeepsWhatTheRecordDoesNotHold) {
    Light light;
    light.mRevision = 9;
    light.mMonochrome = 1;
    light.mIntensity = 2.5f;
    const uint32_t id = light.mId;
    std::istringstream in(LampRecord());
    ASSERT_TRUE(light.Read(in));
    // The stream is at its end, so Read took the whole record and nothing more.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(light.mName, "lamp");
    EXPECT_EQ(light.mKind, 6u);
    EXPECT_FLOAT_EQ(light.mDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(light.mPosition.z, 30.0f);
    EXPECT_FLOAT_EQ(light.mConeAngle, 45.0f);
    EXPECT_FLOAT_EQ(light.mAttenuation[2], 0.125f);
    EXPECT_FLOAT_EQ(light.mRange, 500.0f);
    EXPECT_FLOAT_EQ(light.mAmbient.g, 0.2f);
    EXPECT_FLOAT_EQ(light.mDiffuse.b, 0.6f);
    EXPECT_FLOAT_EQ(light.mSpecular.r, 0.7f);
    EXPECT_FLOAT_EQ(light.mOrientation.z, 0.5f);
    EXPECT_FLOAT_EQ(light.mOrientation.w, 0.75f);
    EXPECT_EQ(light.mOn, 1);
    // Id, revision, monochrome flag and intensity are not in the record and keep their values.
    EXPECT_EQ(light.mId, id);
    EXPECT_EQ(light.mRevision, 9u);
    EXPECT_EQ(light.mMonochrome, 1);
    EXPECT_FLOAT_EQ(light.mIntensity, 2.5f);
}

TEST(Light, WritesTheSameBytesItReads) {
    Light light;
    std::istringstream in(LampRecord());
    ASSERT_TRUE(light.Read(in));
    std::ostringstream out;
    ASSERT_TRUE(light.Write(out));
    EXPECT_EQ(out.str(), LampRecord());
    // The record is 130 bytes: 9 of name, a 4-byte kind, 29 floats and the on byte. So kRecordSize
    // must be 121 for this to hold.
    EXPECT_EQ(out.str().size(), 4u + 5u + Light::kRecordSize);
}

TEST(Light, KindThreeReadStaysKindThree) {
    std::string bytes = LampRecord();
    bytes[9] = 3; // the kind's low byte, after the 4-byte count and "lamp\0"
    Light light;
    std::istringstream in(bytes);
    ASSERT_TRUE(light.Read(in));
    EXPECT_EQ(light.mKind, 3u);
}

TEST(Light, ShortOrDamagedRecordFailsAndLeavesTheLightUnchanged) {
    const std::string full = LampRecord();
    // Cut inside the count, inside the name, inside the fields and before the last byte; and a
    // name count far beyond the stream.
    std::string hugeName = full;
    // Byte 3 is the high byte of the little-endian name count, and 0x7F makes that count over two
    // billion, far more than the stream holds.
    hugeName[3] = '\x7F';
    const std::string inputs[] = {full.substr(0, 2), full.substr(0, 6), full.substr(0, 40),
                                  full.substr(0, full.size() - 1), hugeName};
    for (const std::string& bytes : inputs) {
        SCOPED_TRACE(bytes.size());
        Light light;
        light.mName = "before";
        light.mRange = 7;
        std::istringstream in(bytes);
        // Every case must fail and leave the name, the default kind 3 and the range as they were
        // set.
        EXPECT_FALSE(light.Read(in));
        EXPECT_EQ(light.mName, "before");
        EXPECT_EQ(light.mKind, 3u);
        EXPECT_FLOAT_EQ(light.mRange, 7.0f);
    }
}

TEST(Light, CopyIsTheSameLightWithoutTheManagerLinks) {
    Light a;
    a.mRevision = 4;
    a.mName = "copied";
    Light other;
    a.mNext = &other;
    a.mLink = &other;
    // The copy keeps the source's id, revision and name, but drops mNext and mLink, so it belongs
    // to no list.
    const Light b(a);
    EXPECT_EQ(b.mId, a.mId);
    EXPECT_EQ(b.mRevision, 4u);
    EXPECT_EQ(b.mName, "copied");
    EXPECT_EQ(b.mNext, nullptr);
    EXPECT_EQ(b.mLink, nullptr);
}

} // namespace
