// Counts the heap allocations of chosen threads. Linking AllocationCounter.cpp replaces the
// global operator new of the whole program, modules it loads included (where they share the C++
// runtime, as on Linux), so it goes into a test program of its own.
#pragma once

#include <cstddef>

namespace alloc {

/** While one lives, every operator new on the thread that made it is counted. */
class CountingScope
{
public:
	CountingScope ();
	~CountingScope ();
	CountingScope (const CountingScope&) = delete;
	CountingScope& operator= (const CountingScope&) = delete;
};

/** Allocations counted so far, on every thread. */
std::size_t counted ();

} // namespace alloc
