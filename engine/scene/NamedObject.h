#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

// Root of the model object tree: a name and a user value that travel together in every body.
class NamedObject {
public:
    NamedObject() = default;
    NamedObject(const NamedObject&) = default;
    NamedObject& operator=(const NamedObject&) = default;
    virtual ~NamedObject() = default;

    // Body: the name (String binary form), then the user value (u32). Read answers false, with
    // the object partly filled, when the stream ends early or holds a damaged count.
    virtual bool Read(std::istream& in);
    virtual bool Write(std::ostream& out);

    const String& GetName() const { return mName; }
    void SetName(const char* name) { mName = name; }
    void SetName(const String& name) { mName = name; }
    uint32_t GetUserValue() const { return mUserValue; }
    void SetUserValue(uint32_t value) { mUserValue = value; }

protected:
    String mName;
    // Carried with the name; nothing in the engine interprets it.
    uint32_t mUserValue = 0;
};
