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
	// Reserved, not filled: the first lap makes each slot where it is first written.
	explicit RingQueue (std::size_t capacity) : room (capacity) { slots.reserve (capacity); }

	std::size_t capacity () const { return room; }
	std::size_t size () const { return count; }
	bool empty () const { return count == 0; }
	bool full () const { return count >= room; }

	/** False, and nothing queued, when the queue is full. */
	bool push (const T& value)
	{
		if (full ())
			return false;
		const std::size_t at = (head + count) % room;
		if (at < slots.size ())
			slots[at] = value;
		else
			slots.push_back (value);
		++count;
		return true;
	}

	/** The oldest value; the queue must not be empty. */
	const T& front () const { return slots[head]; }

	void pop ()
	{
		head = (head + 1) % room;
		--count;
	}

private:
	std::size_t room;
	std::vector<T> slots;
	std::size_t head = 0;
	std::size_t count = 0;
};

} // namespace Quorvanta
