// The application's scheduled events, in arrival order. The server thread is the only writer;
// the audio thread walks the list once per block. An append writes past the end that the audio
// thread can see and then moves that end, so it needs no lock; the lock is only ever held for
// the swap of a larger or an empty list, or for the audio thread's walk. A larger list is built
// outside it, so the audio thread never waits while the list grows.
#pragma once

#include "link/Event.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace Quorvanta {

class Schedule
{
public:
	/** Events beyond this are refused: the walk of every block must stay short. */
	static constexpr std::size_t kMaxEvents = 65536;

	/** Appends the event; false, and nothing changed, when the schedule is full. Server thread. */
	bool append (const Event& event);
	/** Empties the schedule; its memory is freed outside the lock. Server thread. */
	void clear ();
	/** Events held, and room before the list must grow. Server thread. */
	std::size_t size () const { return count.load (std::memory_order_relaxed); }
	std::size_t capacity () const { return events.size (); }

	/** Calls walk (positions, events, count) under the lock: the beat positions apart from the
	    events, so that a block reads the positions alone until one is due. Audio thread. */
	template <typename Walk>
	void read (Walk&& walk) const
	{
		std::lock_guard<std::mutex> lock (mutex);
		walk (positions.data (), events.data (), count.load (std::memory_order_acquire));
	}

private:
	void grow ();

	mutable std::mutex mutex;
	// Allocated at their full capacity and swapped whole, under the lock; the slots from count
	// on belong to the server thread.
	std::vector<Event> events;
	std::vector<double> positions; // events[i].beatPosition
	std::atomic<std::size_t> count {0};
};

} // namespace Quorvanta
