// The note list against a plain vector that searches from the front: the same notes, in the same
// order, through many random adds and ends of both sources, with the pool full, emptied and reused.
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

using Quorvanta::NoteSource;

struct Note
{
	int pitch;
	NoteSource source;
};

std::vector<int> pitchesOf (const std::vector<Note>& notes)
{
	std::vector<int> pitches;
	for (const Note& n : notes)
		pitches.push_back (n.pitch);
	return pitches;
}

TEST (ActiveNotes, EndsTheOldestNoteOfAPitchAndSourceAndReleasesInStartOrder)
{
	constexpr size_t kCapacity = 48;
	Quorvanta::ActiveNotes notes;
	EXPECT_FALSE (notes.add (60, NoteSource::Scheduled)) << "no room before reserve";
	notes.reserve (kCapacity);
	std::vector<Note> model;
	std::mt19937 random (7);
	for (int step = 0; step < 20000; ++step)
	{
		// Few pitches, so that each sounds several times; now and then a number that is no pitch.
		const int pick = static_cast<int> (random () % 6);
		const int pitch = pick == 5 ? 128 : pick;
		const NoteSource source = random () % 2 ? NoteSource::AtOnce : NoteSource::Scheduled;
		// Phases of filling and of emptying, so that the pool runs full and its nodes are reused.
		const bool filling = step / 500 % 2 == 0;
		const unsigned op = random () % 8;
		if (filling ? op < 6 : op < 2)
		{
			const bool added = notes.add (pitch, source);
			EXPECT_EQ (added, model.size () < kCapacity && pitch < 128);
			if (added)
				model.push_back ({pitch, source});
		}
		else if (op % 2 == 0)
		{
			auto it = std::find_if (model.begin (), model.end (),
			                        [&] (const Note& n) { return n.pitch == pitch && n.source == source; });
			EXPECT_EQ (notes.sounds (pitch, source), it != model.end ());
			notes.removeOldestOf (pitch, source);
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
			ASSERT_EQ (inStartOrder (notes), pitchesOf (model)) << step;
		}
	}
	// A second set-up keeps what sounds.
	notes.reserve (kCapacity);
	EXPECT_EQ (inStartOrder (notes), pitchesOf (model));
}

} // namespace
