#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/FileName.h"
#include "foundation/String.h"

// A texture of the renderer: a named image with its size. Only the surface manager of the back
// end creates surfaces; the device operations come with the back end.
class Surface {
public:
    Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface();

    // The image file the surface was made from; its base name becomes the name.
    void SetFile(const FileName& file);
    const FileName& GetFile() const { return mFile; }
    // The key of the surface's material record.
    const String& GetName() const { return mName; }

    // Switches the flat colour on or off and sets it to (value, value, value, 1).
    void SetFlatColour(bool on, float value);
    bool HasFlatColour() const { return mFlatColourOn != 0; }
    const Colour& GetFlatColour() const { return mFlatColour; }

    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    // The flags word of the surface's material record, copied in by the model loaders.
    uint32_t mMaterialFlags = 0;
    uint32_t mReferenceCount = 0;
    uint32_t mId = 0;

private:
    FileName mFile;
    String mName;
    uint8_t mFlatColourOn = 0;
    Colour mFlatColour{0.0f, 0.0f, 0.0f, 1.0f};
};
