// The schedule that the server thread writes and the audio thread walks.
#include "AllocationCounter.h"

#include "plugin/Schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

Quorvanta::Event controlChange (int i)
{
	Quorvanta::Event event;
	event.type = Quorvanta::MidiEventType::ControlChange;
	event.beatPosition = i;
	event.value = i;
	return event;
}

// Waits for a condition another thread makes true; false if it never comes.
template <typename Condition>
bool eventually (Condition condition)
{
	const auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (10);
	while (!condition ())
	{
		if (std::chrono::steady_clock::now () > deadline)
			return false;
		std::this_thread::yield ();
	}
	return true;
}

TEST (Schedule, AppendsAndGrowsWhileAWalkHoldsTheListAndWaitsOnlyToSwapIt)
{
	Quorvanta::Schedule schedule;
	int n = 0;
	while (n < 1000 || schedule.size () + 1 < schedule.capacity ())
		ASSERT_TRUE (schedule.append (controlChange (n++)));

	std::thread writer;
	std::atomic<bool> appended {false};
	std::atomic<bool> grown {false};
	schedule.read ([&] (const double*, const Quorvanta::Event*, size_t count) {
		EXPECT_EQ (count, static_cast<size_t> (n));
		writer = std::thread ([&] {
			schedule.append (controlChange (n));
			appended = true;
			// This one must grow the list: the larger one is built while the walk goes on.
			alloc::CountingScope counting;
			schedule.append (controlChange (n + 1));
			grown = true;
		});
		EXPECT_TRUE (eventually ([&] { return appended.load (); })) << "an append waited for the walk";
		EXPECT_TRUE (eventually ([&] { return alloc::counted () > 0; })) << "the growth waited for the walk";
		EXPECT_FALSE (grown);
	});
	writer.join ();

	schedule.read ([&] (const double* positions, const Quorvanta::Event* events, size_t count) {
		ASSERT_EQ (count, static_cast<size_t> (n + 2));
		for (size_t i = 0; i < count; ++i)
		{
			EXPECT_EQ (events[i].value, static_cast<int> (i));
			EXPECT_EQ (positions[i], static_cast<double> (i));
		}
	});
}

} // namespace
