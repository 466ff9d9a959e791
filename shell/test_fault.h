#pragma once
// Faults on purpose, for the end-to-end tests of the crash hand-off only: nothing happens unless the
// test sets VEXARO_TEST_FAULT, to "segv" (a write through a null pointer), "throw" (an exception from
// an event handler) or "terminate" (an exception out of a function that must not throw), optionally
// followed by "@" and a delay in milliseconds after the event loop starts.

namespace vx {

void scheduleTestFault();

} // namespace vx
