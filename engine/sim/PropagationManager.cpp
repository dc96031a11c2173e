/*
 * Owns the listeners and queries it creates, keeping them in two pointer lists, and on each Update
 * pairs every enabled listener with every enabled query. Test looks for a record of the query's
 * room walk that lies in the listener's room and within that record's range, grades how strongly
 * it is heard there, and falls back to the walk's last record for far-reaching queries. A listener
 * with its first-match flag set has the query compute its sound values through the matched record;
 * other listeners collect the query together with its grade. Queries leave through RemoveQuery so
 * that no listener keeps a pair that points at a deleted query.
 */
#include "engine/sim/PropagationManager.h"

#include "engine/sim/PropagationListener.h"
#include "engine/sim/PropagationQuery.h"

#include <limits>

namespace {

float DistanceSquared(const Vector3& a, const Vector3& b) {
    return (a - b).LengthSquared();
}

// 1 - s / limit; a record with nothing of its range left is heard only on its own position.
float Falloff(float s, float limit) {
    if (limit > 0.0f)
        return 1.0f - s / limit;
    // With no positive limit, only s <= 0 gives 1; any distance gives negative infinity.
    return s <= 0.0f ? 1.0f : -std::numeric_limits<float>::infinity();
}

float StrengthRatio(const PropagationRecord& record, const PropagationQuery& query) {
    // A query of zero or negative strength gives ratio 0.
    return query.mStrength > 0.0f ? record.mStrength / query.mStrength : 0.0f;
}

// Grade 0 at or above 1 - sensitivity, grade 1 at or above half of that; false below.
bool Grade(float level, float sensitivity, uint8_t& grade) {
    // For example, sensitivity 0.5 gives full = 0.5, and the partly-heard grade starts at 0.25, so
    // a level of 0.375 is heard partly.
    const float full = 1.0f - sensitivity;
    if (level >= full) {
        grade = PropagationManager::kHeardFully;
        return true;
    }
    if (level >= full * 0.5f) {
        grade = PropagationManager::kHeardPartly;
        return true;
    }
    return false;
}

} // namespace

PropagationManager::~PropagationManager() {
    for (auto* node = mListeners.Head(); node != nullptr; node = node->Next())
        delete node->Item();
    for (auto* node = mQueries.Head(); node != nullptr; node = node->Next())
        delete node->Item();
    // The items are deleted before Clear, while the nodes still reach them.
    mListeners.Clear();
    mQueries.Clear();
}

PropagationListener* PropagationManager::AddListener() {
    auto* listener = new PropagationListener;
    mListeners.Append(listener);
    return listener;
}

PropagationQuery* PropagationManager::AddQuery() {
    auto* query = new PropagationQuery;
    mQueries.Append(query);
    return query;
}

void PropagationManager::RemoveQuery(PropagationQuery* query) {
    // A pointer not in the list is ignored, so a query not held here is neither unlinked nor
    // deleted.
    if (mQueries.FindNode(query) == nullptr)
        return;
    mQueries.Remove(query);
    // Pairs are dropped before the delete so that no listener keeps a pointer to the freed query.
    for (auto* node = mListeners.Head(); node != nullptr; node = node->Next())
        node->Item()->RemovePair(query);
    delete query;
}

bool PropagationManager::Test(const PropagationListener& listener, const PropagationQuery& query,
                              int32_t& index, uint8_t& grade) const {
    const int32_t count = query.GetRecordCount();
    if (count < 1)
        return false;
    const PropagationRecord& first = query.GetRecord(0);
    float s = DistanceSquared(listener.mPosition, first.mPosition);
    // A listener beyond the first record's range, which is the sound's own position and full
    // range, hears nothing, whatever the later records reach.
    if (s > first.mRangeSquared)
        return false;
    // Records are scanned in the order the walk made them, and the first one in the listener's
    // room that is in range and passes grading wins.
    for (int32_t i = 0; i < count; ++i) {
        const PropagationRecord& record = query.GetRecord(i);
        if (record.mRoom != listener.mKey)
            continue;
        s = DistanceSquared(listener.mPosition, record.mPosition);
        if (s > record.mRangeSquared)
            continue;
        if (listener.mFirstMatch != 0) {
            index = i;
            return true;
        }
        // For example, record strength 50 against query strength 100 with s = 250000 and
        // mRangeSquared = 1000000 gives 0.5 × 0.75 = 0.375.
        const float level = StrengthRatio(record, query) * Falloff(s, record.mRangeSquared);
        if (Grade(level, listener.mSensitivity, grade)) {
            index = i;
            return true;
        }
    }
    // Here s still holds the last squared distance computed: to the last in-range-tested record of
    // the listener's room, or to the first record when none was in that room.
    if (query.mRange <= PropagationQuery::kFarRange)
        return false;
    // The last record made by the walk, whatever its room.
    const int32_t last = count - 1;
    const PropagationRecord& record = query.GetRecord(last);
    if (listener.mFirstMatch != 0) {
        index = last;
        return true;
    }
    // The far rule weighs the squared distance against the range itself, not its square.
    const float level = Falloff(s, record.mRange) * StrengthRatio(record, query);
    if (!Grade(level, listener.mSensitivity, grade))
        return false;
    index = last;
    return true;
}

void PropagationManager::Update() {
    for (auto* listenerNode = mListeners.Head(); listenerNode != nullptr;
         listenerNode = listenerNode->Next()) {
        PropagationListener& listener = *listenerNode->Item();
        if (listener.mEnabled == 0)
            continue;
        for (auto* queryNode = mQueries.Head(); queryNode != nullptr; queryNode = queryNode->Next()) {
            PropagationQuery& query = *queryNode->Item();
            if (query.mEnabled == 0 || !listener.LacksKey(&query))
                continue;
            // A query the listener already counts as heard fully is tested again only in
            // first-match mode.
            const bool known = listener.HeardFully(&query);
            if (known && listener.mFirstMatch == 0)
                continue;
            int32_t index = 0;
            // Test leaves grade untouched in first-match mode, so it starts at kHeardFully.
            uint8_t grade = kHeardFully;
            if (Test(listener, query, index, grade)) {
                if (listener.mFirstMatch != 0) {
                    query.mHeard = 1;
                    query.SetUnheard(0);
                    query.ComputeSoundValues(listener.mPosition, listener.mKey, index);
                } else {
                    listener.AppendPair(&query, grade);
                }
            } else {
                // A miss clears mHeard in either mode; only first-match listeners also mark the
                // query unheard, which SetUnheard ignores for a held query.
                query.mHeard = 0;
                if (listener.mFirstMatch != 0)
                    query.SetUnheard(1);
            }
        }
    }
}
