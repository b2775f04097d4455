// A block's events: handed over in time order, those at one offset in the order they came, and
// each source within its own room, up to its edge and never past it.
#include "plugin/BlockEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Quorvanta::BlockEvents;
using Room = BlockEvents::Room;

BlockEvents::Entry entryAt (Steinberg::int32 sampleOffset, Steinberg::int16 tag)
{
	BlockEvents::Entry entry {};
	entry.event.sampleOffset = sampleOffset;
	entry.event.noteOn.pitch = tag;
	entry.count = 1;
	return entry;
}

// Kept, Release, AtOnce, Scheduled, NoteOffs, Gathered.
const BlockEvents::Rooms kRooms {2, 1, 3, 4, 2, 1};
const Room kEveryRoom[] = {Room::Kept, Room::Release, Room::AtOnce, Room::Scheduled, Room::NoteOffs, Room::Gathered};

size_t roomOf (Room room)
{
	return kRooms[static_cast<size_t> (room)];
}

// Against a stable sort, over offsets from a few samples up to the whole range of an int32.
TEST (BlockEvents, HandsOverInTimeOrderKeepingTheOrderAtOneOffset)
{
	const Steinberg::int32 spans[] = {1, 4, 512, 70000, std::numeric_limits<Steinberg::int32>::max ()};
	std::mt19937 random (3);
	BlockEvents events ({0, 0, 0, 600});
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
				ASSERT_TRUE (events.push (expected.back (), Room::Scheduled));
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

TEST (BlockEvents, EachRoomTakesUpToItsEdgeAndRefusesPastIt)
{
	for (Room room : kEveryRoom)
	{
		SCOPED_TRACE ("room " + std::to_string (static_cast<int> (room)));
		BlockEvents events (kRooms);
		for (size_t i = 0; i + 1 < roomOf (room); ++i)
			ASSERT_TRUE (events.push (entryAt (0, 0), room));
		EXPECT_TRUE (events.hasRoom (room)) << "one short of full";
		EXPECT_TRUE (events.push (entryAt (0, 0), room));
		EXPECT_FALSE (events.hasRoom (room)) << "full";
		EXPECT_FALSE (events.push (entryAt (0, 0), room)) << "one more";
		for (Room other : kEveryRoom)
			EXPECT_EQ (events.hasRoom (other), other != room);
		EXPECT_EQ (events.size (), roomOf (room));
	}
}

// The schedule's room full and the release's place taken, as at a loop's end in a crowded block:
// one more of each source finds only its own room.
TEST (BlockEvents, AFullScheduleAndATakenReleaseLeaveTheOtherRoomsTheirPlaces)
{
	BlockEvents events (kRooms);
	std::vector<Steinberg::int16> taken;
	Steinberg::int16 tag = 0;
	auto push = [&] (Room room) {
		const bool placed = events.push (entryAt (0, tag), room);
		if (placed)
			taken.push_back (tag);
		++tag;
		return placed;
	};
	for (size_t i = 0; i < roomOf (Room::Scheduled); ++i)
		ASSERT_TRUE (push (Room::Scheduled));
	ASSERT_TRUE (push (Room::Release));
	for (int round = 0; round < 3; ++round)
	{
		EXPECT_FALSE (push (Room::Scheduled));
		EXPECT_FALSE (push (Room::Release));
		EXPECT_EQ (push (Room::AtOnce), round < 3);
		EXPECT_EQ (push (Room::Kept), round < 2);
	}
	EXPECT_FALSE (push (Room::AtOnce));
	EXPECT_FALSE (push (Room::Kept));

	// Every place is taken, by exactly the entries each room accepted.
	ASSERT_EQ (events.size (), 10u);
	events.sortByTime ();
	for (size_t i = 0; i < taken.size (); ++i)
		EXPECT_EQ (events.inTimeOrder (i).event.noteOn.pitch, taken[i]);

	events.clear ();
	for (Room room : kEveryRoom)
		EXPECT_TRUE (events.hasRoom (room));
}

TEST (NoteOffCounts, CountUpToTheirLimitAndHandOverWhatFindsAPlace)
{
	using Quorvanta::NoteSource;
	Quorvanta::NoteOffCounts counts;
	EXPECT_TRUE (counts.empty ());
	EXPECT_TRUE (counts.add (60, NoteSource::Scheduled, 2, 3));
	EXPECT_FALSE (counts.add (60, NoteSource::Scheduled, 4096, 3)) << "more than the limit";
	EXPECT_TRUE (counts.add (60, NoteSource::AtOnce, 1, 1));
	EXPECT_TRUE (counts.add (61, NoteSource::AtOnce, 2, 5));
	counts.capAt (61, NoteSource::AtOnce, 1);

	// The first place refused stays for a later take.
	std::vector<std::string> placed;
	bool room = false;
	auto place = [&] (Steinberg::int32 pitch, NoteSource source, std::uint32_t n) {
		if (!room)
		{
			room = true;
			return false;
		}
		placed.push_back (std::to_string (pitch) + (source == NoteSource::AtOnce ? "a" : "s") + "x" + std::to_string (n));
		return true;
	};
	counts.take (place);
	EXPECT_EQ (placed, (std::vector<std::string> {"60ax1", "61ax1"}));
	EXPECT_FALSE (counts.empty ());
	counts.take (place);
	EXPECT_EQ (placed, (std::vector<std::string> {"60ax1", "61ax1", "60sx3"}));
	EXPECT_TRUE (counts.empty ());
}

} // namespace
