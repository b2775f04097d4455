// The note list against a plain vector that searches from the front: the same notes, in the same
// order, through many random adds and ends, with the pool full, emptied and reused.
#include "plugin/ActiveNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<int> inStartOrder (Quorvanta::ActiveNotes notes)
{
	std::vector<int> pitches;
	while (!notes.empty ())
	{
		pitches.push_back (notes.oldestPitch ());
		notes.removeOldest ();
	}
	return pitches;
}

TEST (ActiveNotes, EndsTheOldestNoteOfAPitchAndReleasesInStartOrder)
{
	constexpr size_t kCapacity = 48;
	Quorvanta::ActiveNotes notes;
	EXPECT_FALSE (notes.add (60)) << "no room before reserve";
	notes.reserve (kCapacity);
	std::vector<int> model;
	std::mt19937 random (7);
	for (int step = 0; step < 20000; ++step)
	{
		// Few pitches, so that each sounds several times; now and then a number that is no pitch.
		const int pick = static_cast<int> (random () % 6);
		const int pitch = pick == 5 ? 128 : pick;
		// Phases of filling and of emptying, so that the pool runs full and its nodes are reused.
		const bool filling = step / 500 % 2 == 0;
		const unsigned op = random () % 8;
		if (filling ? op < 6 : op < 2)
		{
			const bool added = notes.add (pitch);
			EXPECT_EQ (added, model.size () < kCapacity && pitch < 128);
			if (added)
				model.push_back (pitch);
		}
		else if (op % 2 == 0)
		{
			auto it = std::find (model.begin (), model.end (), pitch);
			EXPECT_EQ (notes.sounds (pitch), it != model.end ());
			notes.removeOldestOf (pitch);
			if (it != model.end ())
				model.erase (it);
		}
		else
		{
			notes.removeOldest ();
			if (!model.empty ())
				model.erase (model.begin ());
		}
		ASSERT_EQ (notes.size (), model.size ()) << step;
		ASSERT_EQ (notes.full (), model.size () == kCapacity) << step;
		if (step % 97 == 0)
		{
			ASSERT_EQ (inStartOrder (notes), model) << step;
		}
	}
	// A second set-up keeps what sounds.
	notes.reserve (kCapacity);
	EXPECT_EQ (inStartOrder (notes), model);
}

} // namespace
