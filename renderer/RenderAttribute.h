#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "renderer/MaterialColours.h"
#include "renderer/RenderStateValues.h"

class Surface;

// A shared, reference-counted value for one render-state slot. The type id (0 to 14) is also the
// slot of the render-state manager. Equal values are one object once interned by the
// render-attribute library, so the manager compares slots by identity.
class RenderAttribute {
public:
    static constexpr uint32_t kTypeCount = 15;

    RenderAttribute(const RenderAttribute&) = delete;
    RenderAttribute& operator=(const RenderAttribute&) = delete;
    virtual ~RenderAttribute() = default;

    // The stream form of the type. False when the stream ran short or held a value the form
    // cannot take; the fields then hold whatever was read.
    virtual bool Read(std::istream& in) = 0;
    virtual bool Write(std::ostream& out) const = 0;
    // Called for every attribute of a drawable by Drawable::NotifyAttributes; no type acts on it.
    virtual void Notify() {}

    uint32_t Type() const { return mType; }
    bool KeepOnPush() const { return mKeepOnPush != 0; }
    void SetKeepOnPush(bool on) { mKeepOnPush = on ? 1 : 0; }
    uint32_t RefCount() const { return mRefCount; }

    void AddRef() { ++mRefCount; }
    // Deletes the attribute when the last holder lets go.
    void Release();

    // A new attribute of the type with its defaults and a count of 0; null for an id above 14.
    static RenderAttribute* Create(uint32_t type);
    // The shared default attribute of the type (null above 14); it lives until exit.
    static RenderAttribute* Default(uint32_t type);

protected:
    explicit RenderAttribute(uint32_t type) : mType(type) {}

private:
    uint32_t mType;
    uint8_t mKeepOnPush = 0;
    uint32_t mRefCount = 0;
};

// A counted pointer to an attribute: copying takes a reference, destruction releases one.
class AttributeRef {
public:
    AttributeRef() = default;
    explicit AttributeRef(RenderAttribute* attribute);
    AttributeRef(const AttributeRef& other);
    AttributeRef(AttributeRef&& other) noexcept;
    ~AttributeRef();

    // Releases the old target first; assigning the same target changes nothing.
    AttributeRef& operator=(const AttributeRef& other);
    AttributeRef& operator=(AttributeRef&& other) noexcept;
    void Reset(RenderAttribute* attribute = nullptr);
    // Exchanges the targets without touching either count.
    void Swap(AttributeRef& other) noexcept;

    RenderAttribute* Get() const { return mAttribute; }
    RenderAttribute* operator->() const { return mAttribute; }
    RenderAttribute& operator*() const { return *mAttribute; }
    explicit operator bool() const { return mAttribute != nullptr; }
    bool operator==(const AttributeRef& other) const { return mAttribute == other.mAttribute; }
    bool operator==(const RenderAttribute* other) const { return mAttribute == other; }

private:
    RenderAttribute* mAttribute = nullptr;
};

// The attribute as its class when its type id is the class's; null otherwise.
template <typename T>
T* AttributeCast(RenderAttribute* attribute) {
    return attribute != nullptr && attribute->Type() == T::kType ? static_cast<T*>(attribute) : nullptr;
}

template <typename T>
const T* AttributeCast(const RenderAttribute* attribute) {
    return attribute != nullptr && attribute->Type() == T::kType ? static_cast<const T*>(attribute) : nullptr;
}

// How a drawable's attribute is stored in a model body: its u32 type id, then its stream form.
// The reader refuses a type id above 14 and a body that does not read whole.
bool WriteTypedAttribute(std::ostream& out, const RenderAttribute& attribute);
AttributeRef ReadTypedAttribute(std::istream& in);

// The attributes of a single u32 value share one form.
template <uint32_t TypeId, typename Value, Value DefaultValue>
class SingleValueAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = TypeId;
    using ValueType = Value;

    SingleValueAttribute() : RenderAttribute(TypeId) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    Value mValue = DefaultValue;
};

class AlphaBlendAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 0;
    AlphaBlendAttribute() : RenderAttribute(kType) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    StateSwitch mBlend = StateSwitch::Off;
    BlendFactor mSourceFactor = BlendFactor::SourceAlpha;
    BlendFactor mDestFactor = BlendFactor::InvSourceAlpha;
};

class AntiAliasAttribute : public SingleValueAttribute<1, StateSwitch, StateSwitch::Off> {};

// The key colour is 0 to 255 per channel.
class ColorKeyAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 2;
    ColorKeyAttribute() : RenderAttribute(kType) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    StateSwitch mMode = StateSwitch::Off;
    uint32_t mRed = 0;
    uint32_t mGreen = 0;
    uint32_t mBlue = 0;
};

// The attributes hold no reference on their textures: the surface manager keeps the surfaces.
class ExtraTextureAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 3;
    ExtraTextureAttribute() : RenderAttribute(kType) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    Surface* mTexture = nullptr;
    uint32_t mAddressing = 0;
    uint32_t mFilter = 0;
};

class DitherAttribute : public SingleValueAttribute<4, StateSwitch, StateSwitch::On> {};
class FillModeAttribute : public SingleValueAttribute<5, FillMode, FillMode::Solid> {};

class FogAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 6;
    FogAttribute() : RenderAttribute(kType) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    FogMode mMode = FogMode::None;
    uint32_t mRed = 0;
    uint32_t mGreen = 0;
    uint32_t mBlue = 0;
    float mStart = 0.0f;
    float mEnd = 1.0f;
    float mDensity = 1.0f;
};

class MaterialAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 7;
    MaterialAttribute();
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    MaterialColours mColours;
};

// Four parallel arrays: entry i of each belongs to texture i.
class TextureListAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 8;
    TextureListAttribute();
    // Refuses a record whose four counts differ or exceed what the stream holds.
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    GrowArray<Surface*> mTextures;
    GrowArray<uint32_t> mBlendKinds;
    GrowArray<uint32_t> mAddressingModes;
    GrowArray<uint32_t> mFilterLevels;
};

// 0 perspective-correct texturing off, 1 on.
class TexturePerspectiveAttribute : public SingleValueAttribute<9, uint32_t, 1> {};
class ShadeModeAttribute : public SingleValueAttribute<10, ShadeMode, ShadeMode::Gouraud> {};
// Non-zero: diffuse lighting only; 0: diffuse and specular.
class VertexLightingAttribute : public SingleValueAttribute<11, uint32_t, 1> {};

class TextureAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 12;
    TextureAttribute() : RenderAttribute(kType) {}
    TextureAttribute(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter);
    // Also makes a named texture resident.
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    Surface* mTexture = nullptr;
    uint32_t mBlendKind = 0;
    uint32_t mAddressing = 0;
    uint32_t mFilter = 0;
};

// The vertex fill's colour mode, its constant colour and intensity.
class ColorModeAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 13;
    ColorModeAttribute() : RenderAttribute(kType) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    ColourMode mMode = ColourMode::White;
    Colour mColour{0.0f, 0.0f, 0.0f, 1.0f};
    float mIntensity = 1.0f;
};

// The bias is not stored in a stream.
class ZBufferAttribute : public RenderAttribute {
public:
    static constexpr uint32_t kType = 14;
    ZBufferAttribute() : RenderAttribute(kType) {}
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    uint32_t mEnable = 1;
    ZFunction mCompare = ZFunction::LessEqual;
    uint32_t mWrite = 1;
    uint32_t mBiasEnable = 0;
    uint32_t mBias = 0;
};
