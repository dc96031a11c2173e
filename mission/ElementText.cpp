/*
 * Shared readers and writers for the text blocks of mission elements: vectors and name lists are
 * written through PlanText's formatting, and numbers and name lists are read token by token from a
 * Parser, whose read exceptions pass through to the caller's handler.
 */
#include "mission/ElementText.h"

#include "foundation/Parser.h"
#include "foundation/maths/Vector3.h"
#include "mission/PlanText.h"

#include <ostream>
#include <utility>
#include <vector>

namespace ElementText {

void WriteVector(std::ostream& out, const Vector3& v) {
    PlanText::WriteFloat(out, v.x);
    out << ' ';
    PlanText::WriteFloat(out, v.y);
    out << ' ';
    PlanText::WriteFloat(out, v.z);
}

bool ReadNames(Parser& parser, int32_t count, GrowArray<String>& names) {
    if (count < 0)
        return false;
    // A missing name throws out of this loop before SetSize, so the target list is left as it was.
    std::vector<String> read;
    for (int32_t i = 0; i < count; ++i) {
        read.emplace_back();
        parser.ReadToken(read.back());
    }
    // A zero count returns before SetSize, so the target list keeps whatever it already held.
    if (count == 0)
        return true;
    if (!names.SetSize(count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        names[i] = std::move(read[static_cast<std::size_t>(i)]);
    return true;
}

void WriteNames(std::ostream& out, const GrowArray<String>& names) {
    for (int32_t i = 0; i < names.Count(); ++i) {
        out << '\t';
        PlanText::WriteName(out, names[i]);
        out << '\n';
    }
}

int32_t ReadInt(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return ParseInt(token.Text());
}

float ReadFloat(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return ParseFloat(token.Text());
}

} // namespace ElementText
