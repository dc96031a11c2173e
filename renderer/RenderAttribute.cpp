/*
 * Implements the render attributes' reference counting, their factory by type number, a shared
 * default of each type, and their binary stream form. Each attribute reads and writes its own
 * fields in one fixed order. The typed form puts the type number first, so ReadTypedAttribute can
 * build the right class through Create before reading the body. AttributeRef holds one reference
 * and gives it back on reset or destruction. Texture fields are stored by name through the
 * renderer's surface manager, with a fixed word marking no texture.
 */
#include "renderer/RenderAttribute.h"

#include <istream>
#include <limits>
#include <ostream>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/String.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"
#include "renderer/SurfaceManager.h"

namespace {

// Written for a null texture; a surface whose file really has this name reads back as no texture.
const char kNoTexture[] = "none";

void PutTextureName(std::ostream& out, const Surface* texture) {
    if (texture != nullptr)
        WriteString(out, texture->GetFile());
    else
        WriteString(out, String(kNoTexture));
}

// "none" names no texture; any other name is found or created by the surface manager.
bool GetTexture(std::istream& in, Surface*& texture) {
    // A failed name read returns false and leaves the caller's texture as it was.
    String name;
    if (ReadString(in, name).fail())
        return false;
    // Cleared before the lookup, so with no renderer or surface manager a named texture reads as
    // null and the read still succeeds.
    texture = nullptr;
    if (name == kNoTexture)
        return true;
    if (gRenderer != nullptr && gRenderer->GetSurfaceManager() != nullptr)
        texture = gRenderer->GetSurfaceManager()->GetSurface(name, 1);
    return true;
}

bool Sized(GrowArray<uint32_t>& array, uint32_t n) {
    return array.SetSize(static_cast<int32_t>(n));
}

} // namespace

void RenderAttribute::Release() {
    // A count of zero means no reference was ever taken, so the first Release deletes. Otherwise a
    // count of 2 drops to 1 and is kept, and a count of 1 drops to 0 and deletes.
    if (mRefCount == 0 || --mRefCount == 0)
        delete this;
}

RenderAttribute* RenderAttribute::Create(uint32_t type) {
    // Each case is keyed by its class's kType. An unknown type gives null, which
    // ReadTypedAttribute treats as a failed read.
    switch (type) {
    case AlphaBlendAttribute::kType:
        return new AlphaBlendAttribute;
    case AntiAliasAttribute::kType:
        return new AntiAliasAttribute;
    case ColorKeyAttribute::kType:
        return new ColorKeyAttribute;
    case ExtraTextureAttribute::kType:
        return new ExtraTextureAttribute;
    case DitherAttribute::kType:
        return new DitherAttribute;
    case FillModeAttribute::kType:
        return new FillModeAttribute;
    case FogAttribute::kType:
        return new FogAttribute;
    case MaterialAttribute::kType:
        return new MaterialAttribute;
    case TextureListAttribute::kType:
        return new TextureListAttribute;
    case TexturePerspectiveAttribute::kType:
        return new TexturePerspectiveAttribute;
    case ShadeModeAttribute::kType:
        return new ShadeModeAttribute;
    case VertexLightingAttribute::kType:
        return new VertexLightingAttribute;
    case TextureAttribute::kType:
        return new TextureAttribute;
    case ColorModeAttribute::kType:
        return new ColorModeAttribute;
    case ZBufferAttribute::kType:
        return new ZBufferAttribute;
    default:
        return nullptr;
    }
}

// The table is built once, on the first call, as a function-local static. Each slot holds one
// reference, so the defaults are never deleted. A type number with no class leaves its slot null,
// and so does any number past kTypeCount.
RenderAttribute* RenderAttribute::Default(uint32_t type) {
    struct Defaults {
        AttributeRef items[kTypeCount];
        Defaults() {
            for (uint32_t t = 0; t < kTypeCount; ++t)
                items[t].Reset(Create(t));
        }
    };
    static Defaults defaults;
    return type < kTypeCount ? defaults.items[type].Get() : nullptr;
}

// --- AttributeRef ---

AttributeRef::AttributeRef(RenderAttribute* attribute) : mAttribute(attribute) {
    if (mAttribute != nullptr)
        mAttribute->AddRef();
}

// Delegates to the pointer constructor, so the copy adds its own reference.
AttributeRef::AttributeRef(const AttributeRef& other) : AttributeRef(other.mAttribute) {}

// The reference moves over with no change to the count.
AttributeRef::AttributeRef(AttributeRef&& other) noexcept : mAttribute(other.mAttribute) {
    other.mAttribute = nullptr;
}

AttributeRef::~AttributeRef() {
    Reset();
}

AttributeRef& AttributeRef::operator=(const AttributeRef& other) {
    // Goes through Reset, whose same-pointer check makes self-assignment a no-op.
    Reset(other.mAttribute);
    return *this;
}

AttributeRef& AttributeRef::operator=(AttributeRef&& other) noexcept {
    if (this != &other) {
        // The old attribute is released before the other's reference is taken over, and the count
        // of the moved one is not touched.
        Reset();
        mAttribute = other.mAttribute;
        other.mAttribute = nullptr;
    }
    return *this;
}

void AttributeRef::Reset(RenderAttribute* attribute) {
    // Returning on the same pointer skips a release followed by an add, which would delete an
    // attribute held only here.
    if (attribute == mAttribute)
        return;
    // Take the new reference first: releasing the old one may delete an owner of the new one.
    if (attribute != nullptr)
        attribute->AddRef();
    RenderAttribute* old = mAttribute;
    mAttribute = attribute;
    if (old != nullptr)
        old->Release();
}

void AttributeRef::Swap(AttributeRef& other) noexcept {
    // Only the pointers change hands; no count changes.
    std::swap(mAttribute, other.mAttribute);
}

// --- Typed stream form ---

bool WriteTypedAttribute(std::ostream& out, const RenderAttribute& attribute) {
    // The typed form is a u32 type number followed by the attribute's own body.
    ByteWriter writer(out);
    writer.Write(attribute.Type());
    return attribute.Write(out) && writer.Ok();
}

AttributeRef ReadTypedAttribute(std::istream& in) {
    BoundedReader reader(in);
    uint32_t type = 0;
    // A failed type read returns an empty reference.
    if (!reader.Read(type))
        return AttributeRef();
    AttributeRef attribute(RenderAttribute::Create(type));
    if (!attribute) {
        // An unknown type marks the reader as failed, so the caller sees a stream error as well as
        // the empty result.
        reader.Fail();
        return AttributeRef();
    }
    // On a failed body the new attribute's only reference goes out of scope and deletes it, and
    // the failbit tells the caller the stream is unusable.
    if (!attribute->Read(in) || in.fail()) {
        in.setstate(std::ios::failbit);
        return AttributeRef();
    }
    return attribute;
}

// --- Single values ---

template <uint32_t TypeId, typename Value, Value DefaultValue>
bool SingleValueAttribute<TypeId, Value, DefaultValue>::Read(std::istream& in) {
    // The body is the value alone, with no count or tag.
    BoundedReader reader(in);
    return reader.Read(mValue);
}

template <uint32_t TypeId, typename Value, Value DefaultValue>
bool SingleValueAttribute<TypeId, Value, DefaultValue>::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mValue);
    return writer.Ok();
}

// The member definitions live in this file, so each single-value form used elsewhere is
// instantiated here. The arguments fix its type number, value type and default.
template class SingleValueAttribute<1, StateSwitch, StateSwitch::Off>;
template class SingleValueAttribute<4, StateSwitch, StateSwitch::On>;
template class SingleValueAttribute<5, FillMode, FillMode::Solid>;
template class SingleValueAttribute<9, uint32_t, 1>;
template class SingleValueAttribute<10, ShadeMode, ShadeMode::Gouraud>;
template class SingleValueAttribute<11, uint32_t, 1>;

// --- The other forms ---

bool AlphaBlendAttribute::Read(std::istream& in) {
    BoundedReader reader(in);
    // Blend first, then the source and destination factors, the same order Write uses.
    return reader.Read(mBlend) && reader.Read(mSourceFactor) && reader.Read(mDestFactor);
}

bool AlphaBlendAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mBlend);
    writer.Write(mSourceFactor);
    writer.Write(mDestFactor);
    return writer.Ok();
}

bool ColorKeyAttribute::Read(std::istream& in) {
    BoundedReader reader(in);
    return reader.Read(mMode) && reader.Read(mRed) && reader.Read(mGreen) && reader.Read(mBlue);
}

bool ColorKeyAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mMode);
    writer.Write(mRed);
    writer.Write(mGreen);
    writer.Write(mBlue);
    return writer.Ok();
}

bool ExtraTextureAttribute::Read(std::istream& in) {
    // The texture name comes before the fixed fields, the same as in Write.
    if (!GetTexture(in, mTexture))
        return false;
    BoundedReader reader(in);
    return reader.Read(mAddressing) && reader.Read(mFilter);
}

bool ExtraTextureAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    PutTextureName(out, mTexture);
    writer.Write(mAddressing);
    writer.Write(mFilter);
    return writer.Ok();
}

bool FogAttribute::Read(std::istream& in) {
    BoundedReader reader(in);
    return reader.Read(mMode) && reader.Read(mRed) && reader.Read(mGreen) && reader.Read(mBlue) &&
           reader.Read(mStart) && reader.Read(mEnd) && reader.Read(mDensity);
}

bool FogAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mMode);
    writer.Write(mRed);
    writer.Write(mGreen);
    writer.Write(mBlue);
    writer.Write(mStart);
    writer.Write(mEnd);
    writer.Write(mDensity);
    return writer.Ok();
}

MaterialAttribute::MaterialAttribute() : RenderAttribute(kType) {
    // Starts as white diffuse and ambient, black specular and emissive, and power 0.
    mColours.mDiffuse = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    mColours.mAmbient = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    mColours.mSpecular = Colour(0.0f, 0.0f, 0.0f, 1.0f);
    mColours.mEmissive = Colour(0.0f, 0.0f, 0.0f, 1.0f);
    mColours.mPower = 0;
}

bool MaterialAttribute::Read(std::istream& in) {
    return mColours.Read(in);
}

bool MaterialAttribute::Write(std::ostream& out) const {
    return mColours.Write(out);
}

TextureListAttribute::TextureListAttribute()
    : RenderAttribute(kType), mTextures(1), mBlendKinds(1), mAddressingModes(1), mFilterLevels(1) {}

bool TextureListAttribute::Read(std::istream& in) {
    BoundedReader reader(in);
    uint32_t count = 0;
    // A name takes at least its own four-byte count.
    if (!reader.Read(count) || !reader.Fits(count, sizeof(uint32_t)) ||
        count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return reader.Fail();
    if (!mTextures.SetSize(static_cast<int32_t>(count)))
        return reader.Fail();
    for (uint32_t i = 0; i < count; ++i) {
        // A name of "none" gives a null entry in the list.
        if (!GetTexture(in, mTextures[static_cast<int32_t>(i)]))
            return reader.Fail();
    }
    // The three parameter arrays must match the textures one for one.
    for (GrowArray<uint32_t>* array : {&mBlendKinds, &mAddressingModes, &mFilterLevels}) {
        uint32_t n = 0;
        // Each array must have the texture count, so three textures with two blend kinds fail. A
        // failure part-way leaves the arrays that were already resized and filled in place.
        if (!reader.Read(n) || n != count || !reader.Fits(n, sizeof(uint32_t)) || !Sized(*array, n))
            return reader.Fail();
        // An empty array reads no bytes.
        if (n > 0 && !reader.ReadArray(array->Items(), n))
            return false;
    }
    return true;
}

// Writes the texture count and the names, then each array's count and values as they stand. Read
// accepts the result only when all four counts agree.
bool TextureListAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(static_cast<uint32_t>(mTextures.Count()));
    for (Surface* texture : mTextures)
        PutTextureName(out, texture);
    for (const GrowArray<uint32_t>* array : {&mBlendKinds, &mAddressingModes, &mFilterLevels}) {
        writer.Write(static_cast<uint32_t>(array->Count()));
        writer.WriteArray(array->Items(), static_cast<uint64_t>(array->Count()));
    }
    return writer.Ok();
}

TextureAttribute::TextureAttribute(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter)
    : RenderAttribute(kType), mTexture(texture), mBlendKind(blendKind), mAddressing(addressing),
      mFilter(filter) {}

bool TextureAttribute::Read(std::istream& in) {
    if (!GetTexture(in, mTexture))
        return false;
    // A named texture is also loaded through the renderer before the remaining fields are read.
    if (mTexture != nullptr && gRenderer != nullptr)
        gRenderer->LoadSurface(mTexture, 0);
    BoundedReader reader(in);
    return reader.Read(mBlendKind) && reader.Read(mAddressing) && reader.Read(mFilter);
}

bool TextureAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    PutTextureName(out, mTexture);
    writer.Write(mBlendKind);
    writer.Write(mAddressing);
    writer.Write(mFilter);
    return writer.Ok();
}

bool ColorModeAttribute::Read(std::istream& in) {
    BoundedReader reader(in);
    // Mode, then the colour, then the intensity, the same order Write uses.
    return reader.Read(mMode) && mColour.Read(reader.Stream()) && reader.Read(mIntensity);
}

bool ColorModeAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mMode);
    mColour.Write(out);
    writer.Write(mIntensity);
    return writer.Ok();
}

bool ZBufferAttribute::Read(std::istream& in) {
    BoundedReader reader(in);
    // Enable, compare and write flags in that order.
    return reader.Read(mEnable) && reader.Read(mCompare) && reader.Read(mWrite);
}

bool ZBufferAttribute::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mEnable);
    writer.Write(mCompare);
    writer.Write(mWrite);
    return writer.Ok();
}
