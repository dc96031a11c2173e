/*
 * Compares materials by their RGB and power, and writes or reads the four colours then the power,
 * in the same order both ways.
 */
#include "renderer/MaterialColours.h"

#include <istream>
#include <ostream>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

namespace {

bool SameRgb(const Colour& a, const Colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

bool MaterialColours::operator==(const MaterialColours& other) const {
    return SameRgb(mDiffuse, other.mDiffuse) && SameRgb(mAmbient, other.mAmbient) &&
           SameRgb(mSpecular, other.mSpecular) && SameRgb(mEmissive, other.mEmissive) &&
           mPower == other.mPower;
}

bool MaterialColours::Write(std::ostream& out) const {
    for (const Colour* c : {&mDiffuse, &mAmbient, &mSpecular, &mEmissive})
        c->Write(out);
    ByteWriter writer(out);
    writer.Write(mPower);
    return writer.Ok();
}

// Reading stops at the first part that fails. Colours read before that keep their new values, so a
// short record can leave the material partly changed.
bool MaterialColours::Read(std::istream& in) {
    BoundedReader reader(in);
    for (Colour* c : {&mDiffuse, &mAmbient, &mSpecular, &mEmissive}) {
        if (!c->Read(reader.Stream()))
            return false;
    }
    return reader.Read(mPower);
}
