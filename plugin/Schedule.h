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
	/** Events per run; a full run records the span of its positions. */
	static constexpr std::size_t kRun = 64;

	/** The lowest and highest position of a run; not-a-number positions are left out. */
	struct Span
	{
		double lowest;
		double highest;
	};

	/** The list as one walk sees it. */
	struct View
	{
		const double* positions; // positions[i] is events[i].beatPosition
		const Event* events;
		const Span* spans;       // one per full run
		std::size_t count;

		/** Calls visit (i) for each event in list order, but for the full runs whose span
		    mayHold (lowest, highest) rules out: those are skipped whole. */
		template <typename MayHold, typename Visit>
		void forEach (MayHold&& mayHold, Visit&& visit) const
		{
			const std::size_t runs = count / kRun;
			for (std::size_t r = 0; r < runs; ++r)
				if (mayHold (spans[r].lowest, spans[r].highest))
					for (std::size_t i = r * kRun; i < (r + 1) * kRun; ++i)
						visit (i);
			for (std::size_t i = runs * kRun; i < count; ++i)
				visit (i);
		}
	};

	/** Appends the event; false, and nothing changed, when the schedule is full. Server thread. */
	bool append (const Event& event);
	/** Empties the schedule; its memory is freed outside the lock. Server thread. */
	void clear ();
	/** Events held, and room before the list must grow. Server thread. */
	std::size_t size () const { return count.load (std::memory_order_relaxed); }
	std::size_t capacity () const { return events.size (); }

	/** Calls walk (view) under the lock. Audio thread. */
	template <typename Walk>
	void read (Walk&& walk) const
	{
		std::lock_guard<std::mutex> lock (mutex);
		walk (View {positions.data (), events.data (), spans.data (), count.load (std::memory_order_acquire)});
	}

private:
	void grow ();

	mutable std::mutex mutex;
	// Allocated at their full capacity and swapped whole, under the lock; the slots from count
	// on, and the span of the run they fill, belong to the server thread.
	std::vector<Event> events;
	std::vector<double> positions;
	std::vector<Span> spans;
	std::atomic<std::size_t> count {0};
};

} // namespace Quorvanta
