// A block's events: handed over in time order, those at one offset in the order they came, and
// each source within its own room.
#include "plugin/BlockEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

using Quorvanta::BlockEvents;
using Quorvanta::NoteSource;

BlockEvents::Entry entryAt (Steinberg::int32 sampleOffset, Steinberg::int16 tag,
                            BlockEvents::Kind kind = BlockEvents::Kind::Once,
                            NoteSource source = NoteSource::Scheduled)
{
	BlockEvents::Entry entry {};
	entry.event.sampleOffset = sampleOffset;
	entry.event.noteOn.pitch = tag;
	entry.kind = kind;
	entry.source = source;
	return entry;
}

// Against a stable sort, over offsets from a few samples up to the whole range of an int32.
TEST (BlockEvents, HandsOverInTimeOrderKeepingTheOrderAtOneOffset)
{
	const Steinberg::int32 spans[] = {1, 4, 512, 70000, std::numeric_limits<Steinberg::int32>::max ()};
	std::mt19937 random (3);
	BlockEvents events (600, 0);
	for (Steinberg::int32 span : spans)
		for (int round = 0; round < 20; ++round)
		{
			events.clear ();
			std::vector<BlockEvents::Entry> expected;
			const int n = 1 + static_cast<int> (random () % 600);
			for (int i = 0; i < n; ++i)
			{
				auto offset = static_cast<Steinberg::int32> (random () % static_cast<unsigned> (span));
				if (span > 70000 && random () % 4 == 0)
					offset = -offset;
				expected.push_back (entryAt (offset, static_cast<Steinberg::int16> (i)));
				ASSERT_TRUE (events.push (expected.back ()));
			}
			std::stable_sort (expected.begin (), expected.end (), [] (const auto& a, const auto& b) {
				return a.event.sampleOffset < b.event.sampleOffset;
			});
			events.sortByTime ();
			ASSERT_EQ (events.size (), expected.size ());
			for (size_t i = 0; i < expected.size (); ++i)
				ASSERT_EQ (events.inTimeOrder (i).event.noteOn.pitch, expected[i].event.noteOn.pitch)
				    << "span " << span << ", place " << i;
		}
}

TEST (BlockEvents, EachSourceHasItsOwnRoomAndOnlyAReleaseTakesTheLastSlot)
{
	using Kind = BlockEvents::Kind;
	BlockEvents events (2, 3);
	for (int i = 0; i < 3; ++i)
		EXPECT_TRUE (events.push (entryAt (0, 0, Kind::NoteOff, NoteSource::AtOnce)));
	EXPECT_FALSE (events.hasRoomAtOnce ());
	EXPECT_FALSE (events.push (entryAt (0, 0, Kind::NoteOff, NoteSource::AtOnce)));

	EXPECT_TRUE (events.push (entryAt (0, 0, Kind::NoteOn)));
	EXPECT_TRUE (events.push (entryAt (0, 0, Kind::NoteOn)));
	EXPECT_FALSE (events.push (entryAt (0, 0, Kind::NoteOn)));
	EXPECT_TRUE (events.push (entryAt (0, 0, Kind::ReleaseAll)));
	EXPECT_FALSE (events.push (entryAt (0, 0, Kind::ReleaseAll)));
	EXPECT_EQ (events.size (), 6u);

	events.clear ();
	EXPECT_TRUE (events.hasRoomAtOnce ());
	EXPECT_TRUE (events.push (entryAt (0, 0, Kind::NoteOn)));
}

} // namespace
