/*
 * Tests whether a point lies in a path point's open sector, and stores the point as a 29-byte
 * record: seven floats, then the flag byte.
 */
#include "engine/sim/PathPoint.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

bool PathPoint::IsInWedge(const Vector3& point) const {
    const Vector2 d(point.x - mPosition.x, point.z - mPosition.z);
    // Only x and z count, so height is ignored; a point on either edge line gives sign 0 and
    // fails.
    return mFirstEdge.CrossSign(d) == -1 && mSecondEdge.CrossSign(d) == 1;
}

bool PathPoint::Write(std::ostream& out) const {
    ByteWriter writer(out);
    for (float f :
         {mPosition.x, mPosition.y, mPosition.z, mFirstEdge.x, mFirstEdge.y, mSecondEdge.x, mSecondEdge.y})
        writer.Write(f);
    writer.Write(mFlag);
    return writer.Ok();
}

bool PathPoint::Read(BoundedReader& in) {
    return in.Read(mPosition.x) && in.Read(mPosition.y) && in.Read(mPosition.z) && in.Read(mFirstEdge.x) &&
           in.Read(mFirstEdge.y) && in.Read(mSecondEdge.x) && in.Read(mSecondEdge.y) && in.Read(mFlag);
}
