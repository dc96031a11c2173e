#pragma once

#include "foundation/PtrList.h"

#include <cstdint>

class PropagationListener;
class PropagationQuery;

// The registry of sound propagation: listeners and room-walk queries. Each update tests every
// enabled listener against every enabled query. The scene manager owns it; it owns what its two
// lists hold.
class PropagationManager {
public:
    // Grades of a hit.
    static constexpr uint8_t kHeardFully = 0;
    static constexpr uint8_t kHeardPartly = 1;

    PropagationManager() = default;
    PropagationManager(const PropagationManager&) = delete;
    PropagationManager& operator=(const PropagationManager&) = delete;
    virtual ~PropagationManager();

    PropagationListener* AddListener();
    PropagationQuery* AddQuery();
    // Unlinks and deletes the query, and drops it from every listener's heard pairs.
    void RemoveQuery(PropagationQuery* query);
    // The record of the query through which the listener hears it, with the grade; with the
    // listener's first-match flag set the grade is left as it was.
    bool Test(const PropagationListener& listener, const PropagationQuery& query, int32_t& index,
              uint8_t& grade) const;
    void Update();

    const PtrList<PropagationListener>& GetListeners() const { return mListeners; }
    const PtrList<PropagationQuery>& GetQueries() const { return mQueries; }

private:
    PtrList<PropagationListener> mListeners;
    PtrList<PropagationQuery> mQueries;
};
