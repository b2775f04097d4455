/*
 * Checks that SeqLock never hands a reader thread a half-written Snapshot while the main thread
 * keeps storing: each stored value derives every field from one counter, so any mismatch counts as
 * torn.
 */
#include "plugin/SeqLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Snapshot
{
	double a;
	int b;
	int c;
	double d;
	long long e;
};

TEST (SeqLock, ReadersNeverSeeAMixtureOfTwoWrites)
{
	Quorvanta::SeqLock<Snapshot> cell (Snapshot {0, 0, 0, 0, 0});
	std::atomic<bool> done {false};
	std::atomic<int> torn {0};

	std::thread reader ([&] {
		while (!done.load ())
		{
			const Snapshot s = cell.load ();
			const auto n = static_cast<long long> (s.a);
			// For i = 5 a whole snapshot holds a 5.0, b 5, c -5, d -5.0 and e 15.
			if (s.b != n || s.c != -n || s.d != -s.a || s.e != n * 3)
				torn.fetch_add (1);
		}
	});
	for (int i = 1; i <= 200000; ++i)
		cell.store (Snapshot {double (i), i, -i, -double (i), i * 3ll});
	done = true;
	reader.join ();

	EXPECT_EQ (torn.load (), 0);
	EXPECT_EQ (cell.load ().b, 200000);
}

} // namespace
