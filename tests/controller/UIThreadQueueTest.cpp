/*
 * Tests the queue that carries closures to the UI thread. Posting on the queue's own test thread
 * runs a closure at once, while posts from other threads wait for the next drain and run in order.
 * shareUIThreadQueue hands every caller the module's one queue, and currentUIThreadQueue finds it,
 * for as long as any holder keeps it.
 */
#include "controller/UIThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST (UIThreadQueue, RunsAtOnceOnItsOwnThread)
{
	UIThreadQueue queue;
	bool ran = false;
	queue.post ([&] { ran = true; });
	EXPECT_TRUE (ran);
}

TEST (UIThreadQueue, OtherThreadsWaitForTheNextDrainInPostingOrder)
{
	UIThreadQueue queue;
	std::string order;
	std::thread ([&] {
		queue.post ([&] { order += '1'; });
		queue.post ([&] { order += '2'; });
		queue.post ([&] { order += '3'; });
	}).join ();
	EXPECT_EQ (order, "");
	queue.drain ();
	EXPECT_EQ (order, "123");
	queue.drain ();
	EXPECT_EQ (order, "123");
}

TEST (UIThreadQueue, APostDuringADrainRunsAtTheFollowingOne)
{
	UIThreadQueue queue;
	std::atomic<bool> inDrain {false};
	std::atomic<bool> posted {false};
	int late = 0;
	std::thread other;

	// The first closure spins until the other thread has posted. That post lands during the drain
	// but must wait for the next one.
	std::thread ([&] { queue.post ([&] {
		inDrain = true;
		// Give the other thread a chance to post while this drain holds the queue.
		for (int i = 0; i < 100 && !posted; ++i)
			std::this_thread::yield ();
	}); }).join ();
	other = std::thread ([&] {
		while (!inDrain)
			std::this_thread::yield ();
		queue.post ([&] { ++late; });
		posted = true;
	});
	queue.drain ();
	const int afterFirst = late;
	other.join ();
	queue.drain ();
	EXPECT_EQ (afterFirst, 0);
	EXPECT_EQ (late, 1);
}

TEST (UIThreadQueue, TheModuleKeepsOneQueueWhileAnyoneHoldsIt)
{
	// Pending closures stay with the shared queue when one holder lets go. After the last holder
	// releases it, a fresh, empty queue is made.
	auto first = shareUIThreadQueue ();
	auto second = shareUIThreadQueue ();
	EXPECT_EQ (first, second);
	std::thread ([&] { first->post ([] {}); }).join ();
	first.reset ();
	EXPECT_EQ (currentUIThreadQueue (), second);
	EXPECT_EQ (second->size (), 1u) << "what waits stays with the queue";
	second.reset ();
	EXPECT_EQ (currentUIThreadQueue (), nullptr);
	EXPECT_EQ (shareUIThreadQueue ()->size (), 0u) << "a new one once nobody held it";
}

// Holders come and go while another thread posts through currentUIThreadQueue. The test passes if
// this finishes and the final drain runs.
TEST (UIThreadQueue, SharingAndLettingGoIsSafeWhileOthersPost)
{
	auto held = shareUIThreadQueue ();
	std::atomic<bool> stop {false};
	std::thread poster ([&] {
		while (!stop)
			if (auto q = currentUIThreadQueue ())
				q->post ([] {});
	});
	for (int i = 0; i < 1000; ++i)
	{
		auto extra = shareUIThreadQueue ();
		held = (i % 2) ? nullptr : extra;
	}
	stop = true;
	poster.join ();
	if (auto q = currentUIThreadQueue ())
		q->drain ();
}

} // namespace
