#pragma once

#include "engine/scene/NamedObject.h"
#include "foundation/maths/BoundingSphere.h"
#include "renderer/RenderAttributeList.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;
class Camera;
class RenderAttribute;
class Surface;
struct MaterialColours;

// A named object that can be drawn: its render-state attributes (at most one per type when
// built through AddAttribute), its bounds and the drawing entry points.
class Drawable : public NamedObject {
public:
    Drawable() = default;
    // The name, user value, flags, spheres and the same attributes, each with a new reference.
    Drawable(const Drawable& other) = default;
    Drawable& operator=(const Drawable& other);
    ~Drawable() override = default;

    // Body after the NamedObject body: the three flags (u8), local and world sphere (4 f32
    // each), the attribute count and each attribute as its type id and stream form. Reading
    // empties the list first and appends in file order, duplicates included. A type id above
    // 14, an attribute that does not read whole, or a count the stream cannot hold fails it.
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) override;

    virtual void Draw(Camera& camera);
    // Draws with the render state and placement already in force (the draw queue's flush).
    virtual void DrawImmediate(Camera& camera);
    virtual void EmptyHook1(uint32_t value);
    virtual void EmptyHook2();

    // Replaces the first attribute of the same type, if any; the new one goes to the end.
    void AddAttribute(RenderAttribute* attribute);
    void RemoveAttributeOfType(uint32_t type);
    // Removes the entry that holds this very object.
    void RemoveAttribute(const RenderAttribute* attribute);
    void ClearAttributes();
    void NotifyAttributes();
    // The colours of the first material attribute; false when there is none.
    bool GetMaterial(MaterialColours& out) const;
    // The texture and stage parameters of the first texture attribute; false when there is none.
    bool GetTextureAttribute(Surface*& texture, uint32_t parameters[3]) const;

    RenderAttributeList& GetAttributes() { return mAttributes; }
    const RenderAttributeList& GetAttributes() const { return mAttributes; }

    // Drawn through the camera's draw queue when the camera defers (lit models and their parts).
    uint8_t mDeferred = 0;
    // Test the world sphere against the camera's clip planes before drawing.
    uint8_t mCull = 1;
    // Stored and copied; nothing in the engine reads it.
    uint8_t mThirdFlag = 0;
    BoundingSphere mLocalSphere;
    BoundingSphere mWorldSphere;

protected:
    // Read through a reader the caller made for the whole body.
    bool ReadDrawable(BoundedReader& reader);

    RenderAttributeList mAttributes;

private:
    // Over memory, the fields before the attributes decoded where they lie when they are all
    // there; false, with nothing read, otherwise.
    bool ReadFixedFieldsInPlace(BoundedReader& reader, uint32_t& attributeCount);
};
