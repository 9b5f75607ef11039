#pragma once

// The C library's heap as the core link's workers use it. Every thread that
// allocates gets a malloc arena of its own, and an arena keeps what was freed
// in it: a pool of workers that decoded and compared long lists held on to a
// hundred megabytes after the pages that showed them were gone. So the arenas
// are few, and every page that gives way to another has the heap trimmed once
// it is gone: what a page held (records, cells, laid-out texts) is freed on
// the main thread and on the workers, and neither arena gives it back by
// itself. While a page refreshes its list, the heap keeps the blocks for the
// next refresh.
namespace Heap {

// At most this many arenas for the whole process.
inline constexpr int kArenas = 2;

// Call once at start, before any thread exists.
void bound();

// A few seconds after the last call (the lists let go of are freed by then),
// returns the free memory of every arena to the system, on a worker. Calls
// close together make one trim. Main thread.
void trimSoon();

// Whether trimSoon() was called and its trim has not started yet. Main thread.
bool trimDue();

// Trims now, on the calling thread (a few milliseconds for a large heap).
void trim();

}  // namespace Heap
