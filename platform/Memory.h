// How the process's allocator hands memory back to the system.
#pragma once

namespace platform {

/// Makes every block of 256 KB or more a mapping of its own, given back to the system when it
/// is freed. Without this, glibc raises its threshold to the largest block freed so far (up to
/// 32 MB): once one big picture or texture has been freed, later ones of that size come from
/// the heap, whose top stays high after they go. Call once at start, before other threads.
void returnLargeBlocksWhenFreed();

}  // namespace platform
