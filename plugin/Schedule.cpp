#include "plugin/Schedule.h"

#include <algorithm>
#include <limits>

namespace Quorvanta {

static_assert (Schedule::kMaxEvents % Schedule::kRun == 0, "the bound is made of whole runs");

bool Schedule::append (const Event& event)
{
	const std::size_t n = count.load (std::memory_order_relaxed);
	if (n >= kMaxEvents)
		return false;
	if (n == events.size ())
		grow ();
	// The audio thread reads only below count: this slot is not visible until count moves.
	events[n] = event;
	positions[n] = event.beatPosition;
	if ((n + 1) % kRun == 0)
	{
		Span span {std::numeric_limits<double>::infinity (), -std::numeric_limits<double>::infinity ()};
		for (std::size_t i = n + 1 - kRun; i <= n; ++i)
		{
			// Comparisons leave out a position that is not a number, which is never due.
			if (positions[i] < span.lowest)
				span.lowest = positions[i];
			if (positions[i] > span.highest)
				span.highest = positions[i];
		}
		spans[n / kRun] = span;
	}
	count.store (n + 1, std::memory_order_release);
	return true;
}

void Schedule::grow ()
{
	// Only this thread writes, so the copy may read the lists while the audio thread walks them.
	const std::size_t n = count.load (std::memory_order_relaxed);
	const std::size_t capacity = std::min (kMaxEvents, std::max<std::size_t> (1024, 2 * events.size ()));
	std::vector<Event> largerEvents (capacity);
	std::copy (events.begin (), events.begin () + static_cast<std::ptrdiff_t> (n), largerEvents.begin ());
	std::vector<double> largerPositions (capacity);
	std::copy (positions.begin (), positions.begin () + static_cast<std::ptrdiff_t> (n), largerPositions.begin ());
	std::vector<Span> largerSpans (capacity / kRun);
	std::copy (spans.begin (), spans.end (), largerSpans.begin ());
	std::lock_guard<std::mutex> lock (mutex);
	events.swap (largerEvents);
	positions.swap (largerPositions);
	spans.swap (largerSpans);
	// The old lists go when this returns, after the lock.
}

void Schedule::clear ()
{
	std::vector<Event> oldEvents;
	std::vector<double> oldPositions;
	std::vector<Span> oldSpans;
	std::lock_guard<std::mutex> lock (mutex);
	events.swap (oldEvents);
	positions.swap (oldPositions);
	spans.swap (oldSpans);
	count.store (0, std::memory_order_relaxed);
	// The old lists go when this returns, after the lock.
}

} // namespace Quorvanta
