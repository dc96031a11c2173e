/*
 * Turns render-state calls into bits of the software rasteriser's shared state word. Each setter
 * first stores the raw value in the applier's own fields. For states that have a bit, it then sets
 * or clears that bit through Switch. Values outside on/off (or 0/1 for numeric states) are stored
 * but leave the bit as it was. Switching the colour key on also hands the key colour to the
 * rasteriser.
 */
#include "direct3d/SoftwareStateApplier.h"

#include "direct3d/SoftwareRasterizer.h"

// Only the given bit changes; every other state bit keeps its value, so setters for different
// states can run in any order.
void SoftwareStateApplier::Switch(uint32_t bit, bool on) {
    if (on)
        mRasterizer.mStateWord |= bit;
    else
        mRasterizer.mStateWord &= ~bit;
}

void SoftwareStateApplier::SetAlphaBlend(StateSwitch blend, BlendFactor sourceFactor,
                                         BlendFactor destFactor) {
    mBlendEnable = static_cast<uint32_t>(blend);
    mSourceFactor = static_cast<uint32_t>(sourceFactor);
    mDestFactor = static_cast<uint32_t>(destFactor);
    mLastAlphaBlend = AlphaBlendState{blend, sourceFactor, destFactor};
    // Only an exact On or Off touches RASTER_BLEND; any other switch value is recorded above and
    // leaves the previous bit in place.
    if (blend == StateSwitch::On || blend == StateSwitch::Off)
        Switch(RASTER_BLEND, blend == StateSwitch::On);
}

void SoftwareStateApplier::SetAntiAlias(StateSwitch value) {
    mAntiAlias = static_cast<uint32_t>(value);
}

void SoftwareStateApplier::SetColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) {
    mColorKeyEnable = static_cast<uint32_t>(mode);
    mKeyRed = red;
    mKeyGreen = green;
    mKeyBlue = blue;
    // The key colour reaches the rasteriser only when keying is switched on; Off just clears the
    // bit and keeps the stored components.
    if (mode == StateSwitch::On) {
        Switch(RASTER_COLORKEY, true);
        mRasterizer.SetColorKey(static_cast<int32_t>(red), static_cast<int32_t>(green),
                                static_cast<int32_t>(blue));
    } else if (mode == StateSwitch::Off) {
        Switch(RASTER_COLORKEY, false);
    }
}

void SoftwareStateApplier::SetDither(StateSwitch value) {
    mDither = static_cast<uint32_t>(value);
}

void SoftwareStateApplier::SetFillMode(FillMode value) {
    mFillMode = static_cast<uint32_t>(value);
}

void SoftwareStateApplier::SetTexturePerspective(uint32_t value) {
    mTexturePerspective = value;
    // 0 clears and 1 sets the perspective bit; larger values are recorded without changing it.
    if (value <= 1)
        Switch(RASTER_PERSPECTIVE, value == 1);
}

void SoftwareStateApplier::SetShadeMode(ShadeMode value) {
    mShadeMode = static_cast<uint32_t>(value);
    // Any other shade mode leaves the Gouraud bit as the last flat or Gouraud call set it.
    if (value == ShadeMode::Flat || value == ShadeMode::Gouraud)
        Switch(RASTER_GOURAUD, value == ShadeMode::Gouraud);
}

void SoftwareStateApplier::SetZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t,
                                      uint32_t) {
    mZEnable = enable;
    mZFunction = static_cast<uint32_t>(compare);
    mZWrite = write;
    // The same 0/1 rule applies to both depth bits; the two bias arguments are not stored here.
    if (enable <= 1)
        Switch(RASTER_ZTEST, enable == 1);
    if (write <= 1)
        Switch(RASTER_ZWRITE, write == 1);
}
