/*
 * Builds planes from three points and evaluates normal·p + d to project and classify points, with
 * binary and text stream forms; the text reader renormalises the normal.
 */
#include "foundation/maths/Plane.h"

#include <istream>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/FloatIO.h"

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c) {
    FromPoints(a, b, c);
}

bool Plane::FromPoints(const Vector3& a, const Vector3& b, const Vector3& c) {
    // For a = 0, b = (1, 0, 0) and c = (0, 1, 0), this gives normal (0, 0, -1) and d = 0.
    Vector3::Cross(c - a, b - a, normal);
    const float lengthSquared = normal.LengthSquared();
    // The cross product's length is twice the triangle's area, so this rejects areas up to 0.005.
    if (static_cast<double>(lengthSquared) <= 0.0001) {
        return false;
    }
    normal = normal * FastInvSqrt(lengthSquared);
    d = -Vector3::Dot(normal, a);
    return true;
}

Vector3& Plane::ProjectPoint(Vector3& out, const Vector3& p) const {
    out = p - normal * (Vector3::Dot(normal, p) + d);
    return out;
}

Vector3& Plane::ProjectPointAnyNormal(Vector3& out, const Vector3& p) const {
    const float lengthSquared = normal.LengthSquared();
    if (lengthSquared == 0.0f) {
        out = p;
        return out;
    }
    // With a normal of length L, normal·p + d is L times the distance, so dividing by L² gives the
    // offset along normal.
    out = p - normal * ((Vector3::Dot(normal, p) + d) / lengthSquared);
    return out;
}

int Plane::Classify(const Vector3& p) const {
    const float s = Vector3::Dot(normal, p) + d;
    if (s > 0.01f) {
        return kFront;
    }
    return s < -0.01f ? kBehind : kOnPlane;
}

std::istream& Plane::Read(std::istream& in) {
    Vector3::Read(in, normal);
    return ReadRawFloat(in, d);
}

std::ostream& Plane::Write(std::ostream& out) const {
    Vector3::Write(out, normal);
    return WriteRawFloat(out, d);
}

std::ostream& Plane::Print(std::ostream& out) const {
    out << '<';
    Vector3::Print(out, normal) << ", ";
    PrintFloat(out, d);
    return out << '>';
}

std::istream& Plane::ReadText(std::istream& in) {
    Vector3::ReadText(in, normal);
    ReadLenientFloat(in, d);
    SkipExpectedChar(in, '>');
    // d is taken as written: a plane printed with a unit normal reads back unchanged.
    normal = normal * FastInvSqrt(normal.LengthSquared());
    return in;
}
