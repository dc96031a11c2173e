#pragma once

#include "platform/directx/Rasteriser.h"

namespace qvdirectx {

// Rasterises with the device rules: pixel centres on integer coordinates, vertex positions
// snapped to 1/16 pixel, the top-left fill rule, colours, specular and texture coordinates
// interpolated perspective-correct from rhw, z linear in screen space. Triangles with a vertex
// that is not finite or lies farther than kMaxCoordinate pixels from the origin are not drawn
// (the back end clips before it draws, so only damaged input gets there); everything else is
// scissored to the target.
class SoftRasteriser final : public Rasteriser {
public:
    static constexpr float kMaxCoordinate = 4194304.0f;

    // With fastSpans false every pixel takes the generic road: the reference the fast spans,
    // which give the same pixels for the states nearly every draw uses, are compared with.
    explicit SoftRasteriser(bool fastSpans = true) : mFastSpans(fastSpans) {}

    void DrawTriangle(const RasterState& state, const RasterVertex& a, const RasterVertex& b,
                      const RasterVertex& c) override;
    void DrawLine(const RasterState& state, const RasterVertex& a, const RasterVertex& b) override;
    void DrawPoint(const RasterState& state, const RasterVertex& a) override;

private:
    bool mFastSpans;
};

} // namespace qvdirectx
