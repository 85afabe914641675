// Scheduling priority of the calling thread. Linux lets a thread lower its niceness only with
// the privilege for it; without, the thread keeps the priority it has.
#pragma once

namespace platform {

/// Raises the calling thread one step above its present priority (its nice value one lower).
/// False, with nothing changed, when the system refuses (no privilege).
bool raiseCurrentThreadPriority();

}  // namespace platform
