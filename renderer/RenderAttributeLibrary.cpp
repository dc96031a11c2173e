/*
 * Interns render-state attributes so that equal requests share one object. Each Find method first
 * walks the list for its type through FindOrNull, comparing every field with ==. When nothing
 * matches, it builds a new attribute, fills it in and appends it through Add, after which the list
 * node holds it. Lists are indexed by each class's kType, so list i only ever receives attributes
 * of type i. Lookups are linear in the number of attributes of that type, and the first match in
 * append order wins.
 */
#include "renderer/RenderAttributeLibrary.h"

namespace {

// Alpha is left out, so (1, 0, 0, 0.5) and (1, 0, 0, 1) count as the same colour for
// FindColorMode.
bool SameRgb(const Colour& a, const Colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

RenderAttributeLibrary::~RenderAttributeLibrary() {
    // Let go of every attribute before the lists go: one that a drawable or a render-state
    // manager still holds lives on with them.
    for (RenderAttributeList& list : mLists) {
        // Reset drops each node's reference here; the nodes themselves are freed afterwards by
        // each list's destructor.
        for (RenderAttributeList::Node* n = list.Head(); n != nullptr; n = n->mNext)
            n->mAttribute.Reset();
    }
}

template <typename T, typename Match>
T* RenderAttributeLibrary::FindOrNull(Match match) const {
    // Only list T::kType is walked. The cast skips any node whose type differs, and the earliest
    // appended match is returned.
    for (RenderAttributeList::Node* n = mLists[T::kType].Head(); n != nullptr; n = n->mNext) {
        T* attribute = AttributeCast<T>(n->mAttribute.Get());
        if (attribute != nullptr && match(*attribute))
            return attribute;
    }
    return nullptr;
}

template <typename T>
T* RenderAttributeLibrary::Add(T* attribute) {
    // The node's AttributeRef becomes the holder of a fresh attribute, which was created with a
    // count of 0; the caller gets back the raw pointer only.
    mLists[T::kType].Append(attribute);
    return attribute;
}

AlphaBlendAttribute* RenderAttributeLibrary::FindAlphaBlend(StateSwitch blend, BlendFactor sourceFactor,
                                                            BlendFactor destFactor) {
    if (auto* found = FindOrNull<AlphaBlendAttribute>([&](const AlphaBlendAttribute& a) {
            return a.mBlend == blend && a.mSourceFactor == sourceFactor && a.mDestFactor == destFactor;
        }))
        return found;
    auto* attribute = new AlphaBlendAttribute;
    attribute->mBlend = blend;
    attribute->mSourceFactor = sourceFactor;
    attribute->mDestFactor = destFactor;
    return Add(attribute);
}

// Serves the six attribute types whose only field is mValue, with ValueType being their enum or
// u32. For example, FindDither(StateSwitch::On) called twice returns the same DitherAttribute.
template <typename T>
T* RenderAttributeLibrary::FindSingleValue(typename T::ValueType value) {
    if (auto* found = FindOrNull<T>([&](const T& a) { return a.mValue == value; }))
        return found;
    auto* attribute = new T;
    attribute->mValue = value;
    return Add(attribute);
}

AntiAliasAttribute* RenderAttributeLibrary::FindAntiAlias(StateSwitch value) {
    return FindSingleValue<AntiAliasAttribute>(value);
}

DitherAttribute* RenderAttributeLibrary::FindDither(StateSwitch value) {
    return FindSingleValue<DitherAttribute>(value);
}

FillModeAttribute* RenderAttributeLibrary::FindFillMode(FillMode value) {
    return FindSingleValue<FillModeAttribute>(value);
}

TexturePerspectiveAttribute* RenderAttributeLibrary::FindTexturePerspective(uint32_t value) {
    return FindSingleValue<TexturePerspectiveAttribute>(value);
}

ShadeModeAttribute* RenderAttributeLibrary::FindShadeMode(ShadeMode value) {
    return FindSingleValue<ShadeModeAttribute>(value);
}

VertexLightingAttribute* RenderAttributeLibrary::FindVertexLighting(uint32_t value) {
    return FindSingleValue<VertexLightingAttribute>(value);
}

ColorKeyAttribute* RenderAttributeLibrary::FindColorKey(StateSwitch mode, uint32_t red, uint32_t green,
                                                        uint32_t blue) {
    if (auto* found = FindOrNull<ColorKeyAttribute>([&](const ColorKeyAttribute& a) {
            return a.mMode == mode && a.mRed == red && a.mGreen == green && a.mBlue == blue;
        }))
        return found;
    auto* attribute = new ColorKeyAttribute;
    attribute->mMode = mode;
    attribute->mRed = red;
    attribute->mGreen = green;
    attribute->mBlue = blue;
    return Add(attribute);
}

ExtraTextureAttribute* RenderAttributeLibrary::FindExtraTexture(Surface* texture, uint32_t addressing,
                                                                uint32_t filter) {
    if (auto* found = FindOrNull<ExtraTextureAttribute>([&](const ExtraTextureAttribute& a) {
            return a.mTexture == texture && a.mAddressing == addressing && a.mFilter == filter;
        }))
        return found;
    auto* attribute = new ExtraTextureAttribute;
    attribute->mTexture = texture;
    attribute->mAddressing = addressing;
    attribute->mFilter = filter;
    return Add(attribute);
}

FogAttribute* RenderAttributeLibrary::FindFog(FogMode mode, uint32_t red, uint32_t green, uint32_t blue,
                                              float start, float end, float density) {
    // Floats are compared exactly, so a start of 0.1 and one of 0.1000001 make two attributes. A
    // NaN never equals itself, so a request with a NaN field appends a new attribute each time.
    if (auto* found = FindOrNull<FogAttribute>([&](const FogAttribute& a) {
            return a.mMode == mode && a.mRed == red && a.mGreen == green && a.mBlue == blue &&
                   a.mStart == start && a.mEnd == end && a.mDensity == density;
        }))
        return found;
    auto* attribute = new FogAttribute;
    attribute->mMode = mode;
    attribute->mRed = red;
    attribute->mGreen = green;
    attribute->mBlue = blue;
    attribute->mStart = start;
    attribute->mEnd = end;
    attribute->mDensity = density;
    return Add(attribute);
}

MaterialAttribute* RenderAttributeLibrary::FindMaterial(const MaterialColours& colours) {
    if (auto* found =
            FindOrNull<MaterialAttribute>([&](const MaterialAttribute& a) { return a.mColours == colours; }))
        return found;
    auto* attribute = new MaterialAttribute;
    attribute->mColours = colours;
    return Add(attribute);
}

TextureListAttribute* RenderAttributeLibrary::FindTextureList(const GrowArray<Surface*>& textures,
                                                              const GrowArray<uint32_t>& blendKinds,
                                                              const GrowArray<uint32_t>& addressingModes,
                                                              const GrowArray<uint32_t>& filterLevels) {
    // The texture array's count drives the request. Longer parameter arrays are allowed and their
    // extra entries are ignored: 2 textures with 3 blend kinds uses blend kinds 0 and 1 only.
    const int32_t count = textures.Count();
    if (blendKinds.Count() < count || addressingModes.Count() < count || filterLevels.Count() < count)
        return nullptr;
    if (auto* found = FindOrNull<TextureListAttribute>([&](const TextureListAttribute& a) {
            // Stored lists are only built below, with four arrays of equal size, so checking
            // mTextures' count alone keeps index i in range for all four.
            if (a.mTextures.Count() != count)
                return false;
            for (int32_t i = 0; i < count; ++i) {
                if (a.mTextures[i] != textures[i] || a.mBlendKinds[i] != blendKinds[i] ||
                    a.mAddressingModes[i] != addressingModes[i] || a.mFilterLevels[i] != filterLevels[i])
                    return false;
            }
            return true;
        }))
        return found;
    auto* attribute = new TextureListAttribute;
    // If any array cannot be sized, the partly built attribute is deleted before it reaches a
    // list, and the caller gets null just as for a too-short input.
    if (!attribute->mTextures.SetSize(count) || !attribute->mBlendKinds.SetSize(count) ||
        !attribute->mAddressingModes.SetSize(count) || !attribute->mFilterLevels.SetSize(count)) {
        delete attribute;
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        attribute->mTextures[i] = textures[i];
        attribute->mBlendKinds[i] = blendKinds[i];
        attribute->mAddressingModes[i] = addressingModes[i];
        attribute->mFilterLevels[i] = filterLevels[i];
    }
    return Add(attribute);
}

TextureAttribute* RenderAttributeLibrary::FindTexture(Surface* texture, uint32_t blendKind,
                                                      uint32_t addressing, uint32_t filter) {
    if (auto* found = FindOrNull<TextureAttribute>([&](const TextureAttribute& a) {
            return a.mTexture == texture && a.mBlendKind == blendKind && a.mAddressing == addressing &&
                   a.mFilter == filter;
        }))
        return found;
    // The four-argument constructor sets exactly the fields the lambda above compares.
    return Add(new TextureAttribute(texture, blendKind, addressing, filter));
}

ColorModeAttribute* RenderAttributeLibrary::FindColorMode(ColourMode mode, const Colour& colour,
                                                          float intensity) {
    if (auto* found = FindOrNull<ColorModeAttribute>([&](const ColorModeAttribute& a) {
            return a.mMode == mode && SameRgb(a.mColour, colour) && a.mIntensity == intensity;
        }))
        return found;
    auto* attribute = new ColorModeAttribute;
    attribute->mMode = mode;
    attribute->mColour = colour;
    attribute->mIntensity = intensity;
    return Add(attribute);
}

ZBufferAttribute* RenderAttributeLibrary::FindZBuffer(uint32_t enable, ZFunction compare, uint32_t write,
                                                      uint32_t biasEnable, uint32_t bias) {
    // The bias takes part in the match even though it is not streamed, so two z-buffer attributes
    // that differ only in bias stay separate in the library.
    if (auto* found = FindOrNull<ZBufferAttribute>([&](const ZBufferAttribute& a) {
            return a.mEnable == enable && a.mCompare == compare && a.mWrite == write &&
                   a.mBiasEnable == biasEnable && a.mBias == bias;
        }))
        return found;
    auto* attribute = new ZBufferAttribute;
    attribute->mEnable = enable;
    attribute->mCompare = compare;
    attribute->mWrite = write;
    attribute->mBiasEnable = biasEnable;
    attribute->mBias = bias;
    return Add(attribute);
}
