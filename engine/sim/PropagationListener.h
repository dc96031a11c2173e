#pragma once

#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>

class PropagationQuery;
class Room;

// A query a listener heard, and how well: grade 0 fully, 1 partly.
struct HeardQuery {
    const PropagationQuery* mQuery = nullptr;
    uint8_t mGrade = 0;
};

// Where a sound is heard from: a position in a room, the queries it ignores and those it heard.
// Made and deleted only by the propagation manager.
class PropagationListener {
public:
    PropagationListener(const PropagationListener&) = delete;
    PropagationListener& operator=(const PropagationListener&) = delete;
    virtual ~PropagationListener() = default;

    // The query joins the excluded ones.
    void AppendKey(const PropagationQuery* query);
    void AppendPair(const PropagationQuery* query, uint8_t grade);
    // Removes the query's first pair, the later pairs moving down one place; its index, or the
    // pair count when the query has none.
    int32_t RemovePair(const PropagationQuery* query);
    bool HasPair(const PropagationQuery* query) const;
    // A pair of the query with grade 0.
    bool HeardFully(const PropagationQuery* query) const;
    // The query is not excluded; true for an empty list.
    bool LacksKey(const PropagationQuery* query) const;

    uint8_t mEnabled = 1;
    // Set: the first record in range counts, ungraded, and the query computes its sound values
    // for this listener. Clear: graded pairs are recorded instead.
    uint8_t mFirstMatch = 0;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    // The room the listener stands in, compared by identity with the rooms of a query's records.
    const Room* mKey = nullptr;
    GrowArray<const PropagationQuery*> mExcluded;
    GrowArray<HeardQuery> mHeard;
    uint8_t mUnused = 0;
    float mSensitivity = 1.0f;

private:
    friend class PropagationManager;
    PropagationListener() = default;
};
