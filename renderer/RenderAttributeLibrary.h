#pragma once

#include <cstdint>

#include "renderer/RenderAttribute.h"
#include "renderer/RenderAttributeList.h"

// Interns render-state attributes: one list per type of every attribute handed out, and a request
// returns the first attribute with equal values or a new one appended to the list. Returned
// attributes carry no reference for the caller; the library keeps each alive until it ends.
class RenderAttributeLibrary {
public:
    RenderAttributeLibrary() = default;
    RenderAttributeLibrary(const RenderAttributeLibrary&) = delete;
    RenderAttributeLibrary& operator=(const RenderAttributeLibrary&) = delete;
    ~RenderAttributeLibrary();

    AlphaBlendAttribute* FindAlphaBlend(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor);
    AntiAliasAttribute* FindAntiAlias(StateSwitch value);
    ColorKeyAttribute* FindColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue);
    ExtraTextureAttribute* FindExtraTexture(Surface* texture, uint32_t addressing, uint32_t filter);
    DitherAttribute* FindDither(StateSwitch value);
    FillModeAttribute* FindFillMode(FillMode value);
    FogAttribute* FindFog(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                          float density);
    // Alphas are not compared: a request that differs only there gets the earlier attribute.
    MaterialAttribute* FindMaterial(const MaterialColours& colours);
    // The parameter arrays must hold at least as many entries as the texture array; a request
    // with no textures matches any empty list attribute. Null when an array is too short.
    TextureListAttribute* FindTextureList(const GrowArray<Surface*>& textures,
                                          const GrowArray<uint32_t>& blendKinds,
                                          const GrowArray<uint32_t>& addressingModes,
                                          const GrowArray<uint32_t>& filterLevels);
    TexturePerspectiveAttribute* FindTexturePerspective(uint32_t value);
    ShadeModeAttribute* FindShadeMode(ShadeMode value);
    VertexLightingAttribute* FindVertexLighting(uint32_t value);
    TextureAttribute* FindTexture(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter);
    // The colour's alpha is not compared.
    ColorModeAttribute* FindColorMode(ColourMode mode, const Colour& colour, float intensity);
    ZBufferAttribute* FindZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                                  uint32_t bias);

    const RenderAttributeList& List(uint32_t type) const { return mLists[type]; }

private:
    template <typename T, typename Match>
    T* FindOrNull(Match match) const;
    template <typename T>
    T* Add(T* attribute);
    template <typename T>
    T* FindSingleValue(typename T::ValueType value);

    RenderAttributeList mLists[RenderAttribute::kTypeCount];
};
