/*
 * Replaces the global operator new and delete so every allocation goes through malloc and free,
 * and counts those made on a thread while a CountingScope lives there. The flag is per thread,
 * while the total is one shared atomic that counted() reads.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc {

namespace {

thread_local bool counting = false;
std::atomic<std::size_t> count {0};

void* allocate (std::size_t size) noexcept
{
	if (counting)
		count.fetch_add (1, std::memory_order_relaxed);
	// malloc(0) may return null; asking for one byte keeps a zero-size new from throwing.
	return std::malloc (size ? size : 1);
}

} // namespace

CountingScope::CountingScope ()
{
	// Scopes do not nest: the first destructor to run clears the flag for the whole thread.
	counting = true;
}

CountingScope::~CountingScope ()
{
	counting = false;
}

std::size_t counted ()
{
	return count.load ();
}

} // namespace alloc

void* operator new (std::size_t size)
{
	if (void* p = alloc::allocate (size))
		return p;
	throw std::bad_alloc ();
}

void* operator new[] (std::size_t size)
{
	return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
	return alloc::allocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
	return alloc::allocate (size);
}

void operator delete (void* p) noexcept
{
	// Every form frees with free because every allocation above comes from malloc.
	std::free (p);
}

void operator delete[] (void* p) noexcept
{
	std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
	std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
	std::free (p);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
	std::free (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
	std::free (p);
}
