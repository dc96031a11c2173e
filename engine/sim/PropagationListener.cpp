/*
 * Keeps a listener's excluded queries and its heard queries with their grades, each list searched
 * linearly by pointer identity.
 */
#include "engine/sim/PropagationListener.h"

void PropagationListener::AppendKey(const PropagationQuery* query) {
    mExcluded.Append(query);
}

void PropagationListener::AppendPair(const PropagationQuery* query, uint8_t grade) {
    // Duplicates are not checked, so one query can hold several pairs.
    mHeard.Append(HeardQuery{query, grade});
}

int32_t PropagationListener::RemovePair(const PropagationQuery* query) {
    const int32_t count = mHeard.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (mHeard[i].mQuery != query)
            continue;
        // The later pairs shift down one place, which keeps their order.
        for (int32_t j = i + 1; j < count; ++j)
            mHeard[j - 1] = mHeard[j];
        mHeard.SetSize(count - 1);
        return i;
    }
    return count;
}

bool PropagationListener::HasPair(const PropagationQuery* query) const {
    for (const HeardQuery& pair : mHeard) {
        if (pair.mQuery == query)
            return true;
    }
    return false;
}

bool PropagationListener::HeardFully(const PropagationQuery* query) const {
    for (const HeardQuery& pair : mHeard) {
        // Any of the query's pairs with grade 0 counts, not only its first one.
        if (pair.mQuery == query && pair.mGrade == 0)
            return true;
    }
    return false;
}

bool PropagationListener::LacksKey(const PropagationQuery* query) const {
    for (const PropagationQuery* excluded : mExcluded) {
        if (excluded == query)
            return false;
    }
    return true;
}
