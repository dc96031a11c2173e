#pragma once

#include <functional>
#include <iosfwd>

#include "foundation/String.h"
#include "renderer/MaterialRecord.h"

// The reader of the material file ("varnek.cxp"): blocks opened by "material" or "surface", a
// name, attributes and "end", keywords in any case. A block cut off by the end of the file is
// dropped; unknown words are skipped.
class MaterialFile {
public:
    // Called once per complete block, in file order, with the block's key (the name lower-cased,
    // without directory and extension) and its values; the record's pool link is left null.
    using BlockHandler = std::function<void(const String& key, const MaterialRecord& record)>;

    // Reads to the end of the stream or to a top-level "end".
    static void Read(std::istream& in, const BlockHandler& handler);
};
