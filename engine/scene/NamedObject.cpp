#include "engine/scene/NamedObject.h"

#include "engine/scene/BodyWriter.h"
#include "foundation/BoundedReader.h"

#include <istream>
#include <ostream>

bool NamedObject::Read(std::istream& in) {
    ReadString(in, mName);
    BoundedReader reader(in);
    return reader.Read(mUserValue);
}

bool NamedObject::Write(std::ostream& out) {
    BodyWriter writer(out);
    writer.Text(mName);
    writer.U32(mUserValue);
    return writer.Ok();
}
