#include "renderer/Surface.h"

namespace {

// Program-wide: every surface takes the next id when it is built.
uint32_t gNextSurfaceId = 1;

} // namespace

Surface::Surface() : mId(gNextSurfaceId++) {}

Surface::~Surface() = default;

void Surface::SetFile(const FileName& file) {
    mFile = file;
    mName = file.GetBaseName();
}

void Surface::SetFlatColour(bool on, float value) {
    mFlatColourOn = on ? 1 : 0;
    mFlatColour = Colour(value, value, value, 1.0f);
}
