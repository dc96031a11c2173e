#pragma once

#include "foundation/String.h"
#include "mission/MEVisibilityFlags.h"
#include "mission/MEZoneData.h"

#include <iosfwd>

class Parser;

// A base pair of an adversarial mission: the "Blue Side" and the "Gold Side" zones with a
// description for the pair and one for each side.
class MEBasePairData : public MEVisibilityFlags<MEBasePairData> {
public:
    MEBasePairData();
    MEBasePairData(const MEBasePairData&) = delete;
    ~MEBasePairData() = default;
    // The name, both hidden flags and both sides; the three descriptions keep the target's.
    MEBasePairData& operator=(const MEBasePairData& other);

    bool Read(Parser& parser);
    void Write(std::ostream& out) const;
    // Always true: the side zones' lines set the errors-present flag.
    bool Validate() const;
    bool IsComplete() const { return mSides[0].IsComplete() && mSides[1].IsComplete(); }

    void Hide();
    void Show();

    String mName;
    String mDescription{"No Description."};
    MEZoneData mSides[2];
    String mSideDescriptions[2] = {String("No Description."), String("No Description.")};
};
