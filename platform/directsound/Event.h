#pragma once

#include <cstdint>

// Event objects as the system's threads use them: what DirectSound's position notifications
// signal and what a streaming thread waits on. A handle is a number that is never given out
// twice, so a handle that one thread has closed and another still signals is refused, never
// followed.
using HANDLE = void*;

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;
constexpr uint32_t MAXIMUM_WAIT_OBJECTS = 64;

// Manual-reset events stay signalled until reset; auto-reset ones wake one wait and clear.
// Names are not supported: a named event is refused (null).
HANDLE CreateEventA(void* attributes, bool manualReset, bool initialState, const char* name);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
bool CloseHandle(HANDLE handle);
uint32_t WaitForSingleObject(HANDLE handle, uint32_t milliseconds);
// Wait-any gives WAIT_OBJECT_0 + the index of the first signalled event; wait-all is not
// supported. A closed or unknown handle fails the wait, also one closed while waiting.
uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t milliseconds);

namespace qvdirectsound {

// Events created and not yet closed: leaks show here.
int32_t LiveEventCount();

// Signals the event, then waits until a thread that took this signal has come back to wait on
// the event again (its response is done), or until the event is closed. False on a bad handle
// or when the time runs out. Loopback rendering uses it so that it never runs ahead of the
// threads it notifies.
bool SignalAndAwaitNextWait(HANDLE event, uint32_t milliseconds);

} // namespace qvdirectsound
