/*
 * Keeps every event in one process-wide registry, keyed by a number that only counts up, under one
 * mutex and one condition variable. Creating, setting, resetting and closing change an entry while
 * holding the lock. Waits look their handles up once, then loop over the shared flags and sleep on
 * the condition, which every change wakes. Closing marks the state and drops it from the map, but
 * waiters keep it alive through their shared pointers and so see the close. Counters of taken
 * signals and of wait starts let SignalAndAwaitNextWait tell when a waiter has answered.
 */
#include "platform/directsound/Event.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Held by shared pointer, so a wait that already found the event can still read it after
// CloseHandle erases the map entry.
struct EventState {
    bool manualReset = false;
    bool signalled = false;
    bool closed = false;
    // Waits this event has ended by its signal, and how many had ended when the latest wait on
    // it began.
    uint64_t taken = 0;
    uint64_t takenWhenLastWaitBegan = 0;
    bool everWaited = false;
};

// One lock and one condition for every event: waits on several events at once need both to see
// one state, and there are only a few events.
struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::map<uintptr_t, std::shared_ptr<EventState>> events;
    // Starts at 1 and only grows, so no handle equals null (the refusal value) and none is given
    // out twice.
    uintptr_t nextHandle = 1;
};

Registry& Events() {
    static Registry registry;
    return registry;
}

uintptr_t Key(HANDLE handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

std::shared_ptr<EventState> Find(Registry& registry, HANDLE handle) {
    auto found = registry.events.find(Key(handle));
    return found == registry.events.end() ? nullptr : found->second;
}

} // namespace

HANDLE CreateEventA(void*, bool manualReset, bool initialState, const char* name) {
    // A name with at least one character is refused.
    if (name && *name)
        return nullptr;
    Registry& registry = Events();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto state = std::make_shared<EventState>();
    state->manualReset = manualReset;
    state->signalled = initialState;
    const uintptr_t key = registry.nextHandle++;
    registry.events.emplace(key, std::move(state));
    return reinterpret_cast<HANDLE>(key);
}

bool SetEvent(HANDLE event) {
    Registry& registry = Events();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto state = Find(registry, event);
    if (!state)
        return false;
    state->signalled = true;
    // Every waiter shares the one condition, so all of them wake and each rechecks its own events.
    registry.changed.notify_all();
    return true;
}

bool ResetEvent(HANDLE event) {
    Registry& registry = Events();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto state = Find(registry, event);
    if (!state)
        return false;
    state->signalled = false;
    return true;
}

bool CloseHandle(HANDLE handle) {
    Registry& registry = Events();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.events.find(Key(handle));
    if (found == registry.events.end())
        return false;
    // Set before the erase, because waiters that hold this state have no map entry left to look
    // at.
    found->second->closed = true;
    registry.events.erase(found);
    registry.changed.notify_all();
    return true;
}

uint32_t WaitForSingleObject(HANDLE handle, uint32_t milliseconds) {
    return WaitForMultipleObjects(1, &handle, false, milliseconds);
}

uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles || waitAll)
        return WAIT_FAILED;
    Registry& registry = Events();
    std::unique_lock<std::mutex> guard(registry.lock);
    std::vector<std::shared_ptr<EventState>> states;
    for (uint32_t i = 0; i < count; ++i) {
        auto state = Find(registry, handles[i]);
        if (!state)
            return WAIT_FAILED;
        // The taken count at the start of this wait; SignalAndAwaitNextWait compares it with the
        // count it saw when it signalled.
        state->takenWhenLastWaitBegan = state->taken;
        state->everWaited = true;
        states.push_back(std::move(state));
    }
    // Wakes a SignalAndAwaitNextWait that is waiting for this new wait to begin.
    registry.changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Events are checked in index order, so when several are signalled the lowest index wins.
        // An auto-reset event is cleared as it is taken, so each of its signals ends one wait
        // only.
        for (uint32_t i = 0; i < count; ++i) {
            EventState& state = *states[i];
            if (state.closed)
                return WAIT_FAILED;
            if (state.signalled) {
                if (!state.manualReset)
                    state.signalled = false;
                ++state.taken;
                registry.changed.notify_all();
                return WAIT_OBJECT_0 + i;
            }
        }
        if (milliseconds == INFINITE) {
            registry.changed.wait(guard);
        } else if (registry.changed.wait_until(guard, deadline) == std::cv_status::timeout) {
            // One last look: a signal may have come with the deadline.
            bool any = false;
            // If anything is signalled or closed, the loop goes round again and the scan above
            // takes it or fails the wait.
            for (const auto& state : states)
                any = any || state->signalled || state->closed;
            if (!any)
                return WAIT_TIMEOUT;
        }
    }
}

namespace qvdirectsound {

int32_t LiveEventCount() {
    Registry& registry = Events();
    std::lock_guard<std::mutex> guard(registry.lock);
    return static_cast<int32_t>(registry.events.size());
}

bool SignalAndAwaitNextWait(HANDLE event, uint32_t milliseconds) {
    Registry& registry = Events();
    std::unique_lock<std::mutex> guard(registry.lock);
    const auto state = Find(registry, event);
    if (!state)
        return false;
    const uint64_t before = state->taken;
    state->signalled = true;
    registry.changed.notify_all();
    return registry.changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] {
        // Both counts must pass the one seen at signalling. For example, with before at 3, the
        // waiter's take makes taken 4, and only when that thread waits again does
        // takenWhenLastWaitBegan become 4 too.
        return state->closed || (state->taken > before && state->takenWhenLastWaitBegan > before);
    });
}

} // namespace qvdirectsound
