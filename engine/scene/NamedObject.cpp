/*
 * Reads and writes the name followed by the user value, which is written as 32 bits; Read's result
 * reflects only the value's read.
 */
#include "engine/scene/NamedObject.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

#include <istream>
#include <ostream>

bool NamedObject::Read(std::istream& in) {
    ReadString(in, mName);
    BoundedReader reader(in);
    return reader.Read(mUserValue);
}

bool NamedObject::Write(std::ostream& out) {
    ByteWriter writer(out);
    WriteString(writer.Stream(), mName);
    writer.Write<uint32_t>(mUserValue);
    return writer.Ok();
}
