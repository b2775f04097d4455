// The schedule that the server thread writes and the audio thread walks.
#include "AllocationCounter.h"

#include "plugin/LoopWindow.h"
#include "plugin/Schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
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
	schedule.read ([&] (const Quorvanta::Schedule::View& view) {
		EXPECT_EQ (view.count, static_cast<size_t> (n));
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

	schedule.read ([&] (const Quorvanta::Schedule::View& view) {
		ASSERT_EQ (view.count, static_cast<size_t> (n + 2));
		for (size_t i = 0; i < view.count; ++i)
		{
			EXPECT_EQ (view.events[i].value, static_cast<int> (i));
			EXPECT_EQ (view.positions[i], static_cast<double> (i));
		}
	});
}

TEST (Schedule, AWalkSkipsARunOnlyWhenNoneOfItsPositionsIsDue)
{
	// Runs in order, out of order, and with positions that are no number or out of reach.
	Quorvanta::Schedule schedule;
	std::mt19937 random (7);
	std::uniform_real_distribution<double> beat (-1.0, 9.0);
	for (int i = 0; i < 1000; ++i)
	{
		Quorvanta::Event event = controlChange (i);
		event.beatPosition = i < 320 ? i / 40.0 : beat (random);
		if (i > 320 && i % 97 == 0)
			event.beatPosition = std::numeric_limits<double>::quiet_NaN ();
		if (i > 320 && i % 101 == 0)
			event.beatPosition = std::numeric_limits<double>::infinity ();
		ASSERT_TRUE (schedule.append (event));
	}
	struct
	{
		double cursor, host, loop;
	} const windows[] = {{0.0, 0.0, 1e300}, {3.9, 3.9, 4.0}, {3.5, 3.75, 4.0}, {7.99, 7.99, 8.0},
	                     {2.0, 2.0, 2.5},   {5.0, 5.0, 1e300}, {-0.5, -0.5, 4.0},
	                     // starting on the last position of an ordered run
	                     {127 / 40.0, 127 / 40.0, 1e300}, {255 / 40.0, 255 / 40.0, 6.5},
	                     // ending just past the first position of an ordered run
	                     {1.15, 1.15, 1e300},
	                     // wrapping just past the first position
	                     {3.6, 3.6, 4.0}};
	for (const auto& w : windows)
	{
		Quorvanta::LoopWindow window;
		ASSERT_TRUE (Quorvanta::LoopWindow::make (w.cursor, w.host, 120.0, 48000.0, 12000, w.loop, window));
		const auto due = window.due ();
		schedule.read ([&] (const Quorvanta::Schedule::View& view) {
			std::vector<size_t> everyDue, visitedDue;
			for (size_t i = 0; i < view.count; ++i)
			{
				int32_t offset = 0;
				if (window.place (view.positions[i], offset) != Quorvanta::LoopWindow::Placement::Outside)
					everyDue.push_back (i);
			}
			view.forEach ([&] (double lowest, double highest) { return due.mayHold (lowest, highest); },
			              [&] (size_t i) {
				              if (due (view.positions[i]))
					              visitedDue.push_back (i);
			              });
			EXPECT_FALSE (everyDue.empty ()) << w.host;
			EXPECT_EQ (visitedDue, everyDue) << w.host;
		});
	}
}

} // namespace
