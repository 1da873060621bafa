#include "AllocatorSettings.h"

#include <malloc.h>

void ApplyAllocatorSettings()
{
    // The background passes read in blocks of up to a megabyte. Left to
    // itself the allocator raises its threshold for mapping a block to the
    // largest one freed, and then keeps such blocks in each thread's arena
    // after the thread is gone; a fixed threshold hands every one back when
    // freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // One arena for every thread. The passes allocate little once started,
    // so they seldom wait for each other or the window; an arena of their
    // own each kept a few hundred kilobytes of scraps after they ended
    // (about 3 MB with the six threads of a marks pass).
    mallopt(M_ARENA_MAX, 1);
}
