/*
 * Reads, writes and copies a drawable's stored fields: the named-object part, three one-byte
 * flags, local and world bounding spheres of four floats each, and a counted list of typed render
 * attributes. Reading first tries to decode the fixed fields straight from bytes the reader
 * already holds in memory. If that fails, it reads them field by field from the stream; either way
 * the attributes are then read one at a time. AddAttribute replaces any attribute of the same
 * type, and the material and texture getters look up their type in the list.
 */
#include "engine/scene/Drawable.h"

#include "engine/scene/BodyCount.h"
#include "foundation/ByteWriter.h"
#include "renderer/MaterialColours.h"
#include "renderer/RenderAttribute.h"

#include <istream>
#include <ostream>

namespace {

// The shortest stored attribute: its type id and a single u32 value.
constexpr uint64_t kMinimumAttributeBytes = 8;

// Centre x, y and z, then the radius; on a short read the sphere is left as it was.
bool ReadSphere(BoundedReader& reader, BoundingSphere& sphere) {
    float v[4];
    if (!reader.ReadArray(v, 4))
        return false;
    sphere = BoundingSphere(Vector3(v[0], v[1], v[2]), v[3]);
    return true;
}

void WriteSphere(ByteWriter& writer, const BoundingSphere& sphere) {
    const float v[4] = {sphere.centre.x, sphere.centre.y, sphere.centre.z, sphere.radius};
    writer.WriteArray<float>(v, 4);
}

} // namespace

Drawable& Drawable::operator=(const Drawable& other) {
    if (this == &other)
        return *this;
    NamedObject::operator=(other);
    mDeferred = other.mDeferred;
    mCull = other.mCull;
    mThirdFlag = other.mThirdFlag;
    mLocalSphere = other.mLocalSphere;
    mWorldSphere = other.mWorldSphere;
    mAttributes = other.mAttributes;
    return *this;
}

// Needs the whole fixed part in memory: bytes from Peek and at least kFixedBytes of them, 47 in
// all (4 + 4 + 3 + 32 + 4). The early returns change nothing, so the caller can read the same
// fields from the stream.
bool Drawable::ReadFixedFieldsInPlace(BoundedReader& reader, uint32_t& attributeCount) {
    uint64_t available = 0;
    const unsigned char* bytes = reader.Peek(available);
    // The name's count, the user value, the three flags, the two spheres and the attribute count.
    constexpr uint64_t kFixedBytes = 4 + 4 + 3 + 8 * sizeof(float) + 4;
    if (bytes == nullptr || available < kFixedBytes)
        return false;
    const uint32_t nameBytes = LittleEndianAt<uint32_t>(bytes);
    // Compared against available minus the fixed part rather than adding the two, so a huge count
    // cannot wrap: with 60 bytes available, a 13-byte name fits and a 14-byte one fails.
    if (nameBytes > available - kFixedBytes)
        return false;
    const unsigned char* field = bytes + 4;
    mName.AssignStored(reinterpret_cast<const char*>(field), nameBytes);
    field += nameBytes;
    // The user value sits right after the name, and the flags follow at offsets 4, 5 and 6. Then
    // come the eight floats of the two spheres, then the attribute count 32 bytes past their
    // start.
    mUserValue = LittleEndianAt<uint32_t>(field);
    mDeferred = field[4];
    mCull = field[5];
    mThirdFlag = field[6];
    field += 7;
    float v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = LittleEndianAt<float>(field + 4 * i);
    mLocalSphere = BoundingSphere(Vector3(v[0], v[1], v[2]), v[3]);
    mWorldSphere = BoundingSphere(Vector3(v[4], v[5], v[6]), v[7]);
    attributeCount = LittleEndianAt<uint32_t>(field + 32);
    mAttributes.Clear();
    return reader.Consume(kFixedBytes + nameBytes);
}

bool Drawable::Read(std::istream& in) {
    BoundedReader reader(in);
    return ReadDrawable(reader);
}

bool Drawable::ReadDrawable(BoundedReader& reader) {
    std::istream& in = reader.Stream();
    uint32_t count = 0;
    // The fallback reads the same fields in the same order as the in-place decode.
    if (!ReadFixedFieldsInPlace(reader, count)) {
        // Field by field, failing where the bytes run out.
        if (!NamedObject::Read(in))
            return false;
        if (!reader.Read(mDeferred) || !reader.Read(mCull) || !reader.Read(mThirdFlag))
            return false;
        if (!ReadSphere(reader, mLocalSphere) || !ReadSphere(reader, mWorldSphere))
            return false;
        mAttributes.Clear();
        if (!reader.Read(count))
            return false;
    }
    // Passes the count with 8 bytes as the least each attribute can take, before any attribute is
    // read.
    if (!CheckBodyCount(reader, count, kMinimumAttributeBytes))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Attributes are read from the underlying stream, not through the reader; a null result
        // fails the reader and ends the load, keeping the attributes appended so far.
        AttributeRef attribute = ReadTypedAttribute(in);
        if (!attribute)
            return reader.Fail();
        mAttributes.Append(attribute.Get());
    }
    return reader.Ok();
}

// Writes the same layout ReadDrawable reads; a null attribute or a failed attribute write returns
// false at once, leaving what was already written in the stream.
bool Drawable::Write(std::ostream& out) {
    if (!NamedObject::Write(out))
        return false;
    ByteWriter writer(out);
    writer.Write<uint8_t>(mDeferred);
    writer.Write<uint8_t>(mCull);
    writer.Write<uint8_t>(mThirdFlag);
    WriteSphere(writer, mLocalSphere);
    WriteSphere(writer, mWorldSphere);
    writer.Write<uint32_t>(mAttributes.Count());
    for (RenderAttributeList::Node* node = mAttributes.Head(); node != nullptr; node = node->mNext) {
        if (!node->mAttribute || !WriteTypedAttribute(out, *node->mAttribute))
            return false;
    }
    return writer.Ok();
}

void Drawable::Draw(Camera&) {}

void Drawable::DrawImmediate(Camera&) {}

void Drawable::EmptyHook1(uint32_t) {}

void Drawable::EmptyHook2() {}

// Any attribute of the same type is replaced, so the new one ends up last in the list; a null
// pointer is ignored.
void Drawable::AddAttribute(RenderAttribute* attribute) {
    if (attribute == nullptr)
        return;
    // Hold it across the removal: the old entry may be the last reference to the very object.
    AttributeRef keep(attribute);
    mAttributes.RemoveType(attribute->Type());
    mAttributes.Append(attribute);
}

void Drawable::RemoveAttributeOfType(uint32_t type) {
    mAttributes.RemoveType(type);
}

void Drawable::RemoveAttribute(const RenderAttribute* attribute) {
    mAttributes.Remove(attribute);
}

void Drawable::ClearAttributes() {
    mAttributes.Clear();
}

// Notifies each non-null attribute in list order.
void Drawable::NotifyAttributes() {
    for (RenderAttributeList::Node* node = mAttributes.Head(); node != nullptr; node = node->mNext) {
        if (node->mAttribute)
            node->mAttribute->Notify();
    }
}

// Copies the material attribute's colours; without one it returns false and leaves out as it was.
bool Drawable::GetMaterial(MaterialColours& out) const {
    const auto* material = AttributeCast<MaterialAttribute>(mAttributes.Find(MaterialAttribute::kType));
    if (material == nullptr)
        return false;
    out = material->mColours;
    return true;
}

// The parameters come out as blend kind, addressing and filter; without a texture attribute,
// texture and parameters are left untouched.
bool Drawable::GetTextureAttribute(Surface*& texture, uint32_t parameters[3]) const {
    const auto* attribute = AttributeCast<TextureAttribute>(mAttributes.Find(TextureAttribute::kType));
    if (attribute == nullptr)
        return false;
    texture = attribute->mTexture;
    parameters[0] = attribute->mBlendKind;
    parameters[1] = attribute->mAddressing;
    parameters[2] = attribute->mFilter;
    return true;
}
