/*
 * Builds, copies and serialises lights. Each constructor except the copy constructor takes the
 * next number from a program-wide counter, so a copy is the same light while a new one, pooled
 * records included, gets a fresh id. Write and Read use the same field order and must change
 * together. CopyFields never touches the four manager links, so copying or reading into a pooled
 * record keeps its place in the manager's lists.
 */
#include "renderer/Light.h"

#include <istream>
#include <ostream>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

namespace {

// Every light takes a number, the manager's pooled records included.
uint32_t gNextLightId = 0;

} // namespace

// Takes the next id; every other field keeps its in-class default.
Light::Light() : mId(gNextLightId++) {}

// Each field with a non-zero default is set to zero, down to the orientation's w, and the id still
// comes from the counter.
Light::Light(PoolRecord)
    : mId(gNextLightId++), mKind(kAmbient), mIntensity(0.0f), mOrientation(0.0f, 0.0f, 0.0f, 0.0f),
      mPosition(0.0f, 0.0f, 0.0f), mDirection(0.0f, 0.0f, 0.0f), mConeAngle(0.0f), mConeSin2(0.0f),
      mConeCos2(0.0f), mAttenuation{0.0f, 0.0f, 0.0f}, mAmbient(0.0f, 0.0f, 0.0f, 0.0f),
      mDiffuse(0.0f, 0.0f, 0.0f, 0.0f), mSpecular(0.0f, 0.0f, 0.0f, 0.0f) {}

// In-class defaults apply first, so the links start null; then every other field is taken, the id
// included, and the counter is left alone.
Light::Light(const Light& other) {
    CopyFields(other);
}

Light& Light::operator=(const Light& other) {
    if (this != &other)
        CopyFields(other);
    return *this;
}

// The manager links are not copied, so assigning into a linked record leaves it in its lists.
void Light::CopyFields(const Light& other) {
    mOn = other.mOn;
    mId = other.mId;
    mRevision = other.mRevision;
    mKind = other.mKind;
    mMonochrome = other.mMonochrome;
    mIntensity = other.mIntensity;
    mOrientation = other.mOrientation;
    mPosition = other.mPosition;
    mDirection = other.mDirection;
    mConeAngle = other.mConeAngle;
    mConeSin2 = other.mConeSin2;
    mConeCos2 = other.mConeCos2;
    for (int i = 0; i < 3; ++i)
        mAttenuation[i] = other.mAttenuation[i];
    mRange = other.mRange;
    mAmbient = other.mAmbient;
    mDiffuse = other.mDiffuse;
    mSpecular = other.mSpecular;
    mName = other.mName;
}

uint32_t Light::PeekNextId() {
    return gNextLightId;
}

// After the name come 121 bytes, matching kRecordSize: kind 4, direction 12, position 12, cone
// values 12, attenuation 12, range 4, three colours of 16, orientation 16 and the on byte 1.
bool Light::Write(std::ostream& out) const {
    WriteString(out, mName);
    ByteWriter writer(out);
    writer.Write(mKind);
    writer.Write(mDirection.x);
    writer.Write(mDirection.y);
    writer.Write(mDirection.z);
    writer.Write(mPosition.x);
    writer.Write(mPosition.y);
    writer.Write(mPosition.z);
    writer.Write(mConeAngle);
    writer.Write(mConeSin2);
    writer.Write(mConeCos2);
    for (float a : mAttenuation)
        writer.Write(a);
    writer.Write(mRange);
    mAmbient.Write(out);
    mDiffuse.Write(out);
    mSpecular.Write(out);
    writer.Write(mOrientation.x);
    writer.Write(mOrientation.y);
    writer.Write(mOrientation.z);
    writer.Write(mOrientation.w);
    writer.Write(mOn);
    return writer.Ok();
}

bool Light::Read(std::istream& in) {
    // Read into a scratch light so that a record cut short changes nothing.
    String name;
    if (!ReadString(in, name))
        return false;
    BoundedReader reader(in);
    // The scratch copy starts as this light, so the fields outside the record reach the commit
    // unchanged.
    Light r(*this);
    r.mName = name;
    // The chain stops at the first field that fails to read.
    const bool ok = reader.Read(r.mKind) && reader.Read(r.mDirection.x) && reader.Read(r.mDirection.y) &&
                    reader.Read(r.mDirection.z) && reader.Read(r.mPosition.x) && reader.Read(r.mPosition.y) &&
                    reader.Read(r.mPosition.z) && reader.Read(r.mConeAngle) && reader.Read(r.mConeSin2) &&
                    reader.Read(r.mConeCos2) && reader.Read(r.mAttenuation[0]) &&
                    reader.Read(r.mAttenuation[1]) && reader.Read(r.mAttenuation[2]) &&
                    reader.Read(r.mRange) && r.mAmbient.Read(reader.Stream()) &&
                    r.mDiffuse.Read(reader.Stream()) && r.mSpecular.Read(reader.Stream()) &&
                    reader.Read(r.mOrientation.x) && reader.Read(r.mOrientation.y) &&
                    reader.Read(r.mOrientation.z) && reader.Read(r.mOrientation.w) && reader.Read(r.mOn);
    if (!ok)
        return false;
    CopyFields(r);
    return true;
}
