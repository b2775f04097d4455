// A first-in, first-out queue of fixed capacity: its storage is allocated once, when it is made,
// so that pushing and popping never touch the heap. Not synchronised; the owner locks around it.
#pragma once

#include <cstddef>
#include <vector>

namespace Quorvanta {

template <typename T>
class RingQueue
{
public:
	explicit RingQueue (std::size_t capacity) : slots (capacity) {}

	std::size_t capacity () const { return slots.size (); }
	std::size_t size () const { return count; }
	bool empty () const { return count == 0; }
	bool full () const { return count >= slots.size (); }

	/** False, and nothing queued, when the queue is full. */
	bool push (const T& value)
	{
		if (full ())
			return false;
		slots[(head + count) % slots.size ()] = value;
		++count;
		return true;
	}

	/** The oldest value; the queue must not be empty. */
	const T& front () const { return slots[head]; }

	void pop ()
	{
		head = (head + 1) % slots.size ();
		--count;
	}

private:
	std::vector<T> slots;
	std::size_t head = 0;
	std::size_t count = 0;
};

} // namespace Quorvanta
