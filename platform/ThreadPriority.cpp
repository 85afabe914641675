#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool raiseCurrentThreadPriority() {
    // On Linux a thread's nice value is addressed through its kernel id.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int present = ::getpriority(PRIO_PROCESS, thread);
    if (present == -1 && errno != 0) return false;
    return ::setpriority(PRIO_PROCESS, thread, present - 1) == 0;
}

}  // namespace platform
