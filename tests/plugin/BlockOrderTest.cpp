// What one block hands the host, whatever the threads' timing: a list that runs forward in time,
// so that a host that plays it in time order hears what one that plays it in list order hears,
// and the application's events played at once neither slip in among the block's own nor take
// their room. Tempo 120, 48 kHz, blocks of 6000 samples (a quarter beat).
#include "HostModel.h"
#include "Tessel.h"

#include "host/eventlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <thread>

using tessel::Bytes;
using tessel::midiEventBody;
using test::operator+;

namespace {

constexpr int kBlock = 6000;

Bytes on (double beat, int note) { return midiEventBody (beat, 0x90, note, 100); }
Bytes off (double beat, int note) { return midiEventBody (beat, 0x80, note, 0); }
Bytes cc (double beat, int value) { return midiEventBody (beat, 0xB0, 1, value); }
Bytes atOnce (int status, int note) { return midiEventBody (-1.0, status, note, 0); }

template <typename T>
std::vector<T> joined (std::initializer_list<std::vector<T>> parts)
{
	std::vector<T> all;
	for (const auto& part : parts)
		all.insert (all.end (), part.begin (), part.end ());
	return all;
}

/** The events of a block's output, as in "on60@0". */
std::vector<std::string> eventsIn (const std::string& output)
{
	std::vector<std::string> events;
	for (size_t from = 0; from < output.size ();)
	{
		size_t to = output.find (' ', from);
		if (to == std::string::npos)
			to = output.size ();
		events.push_back (output.substr (from, to - from));
		from = to + 1;
	}
	return events;
}

/** The last block's output as "n x what" runs, as in "4095 x cc1@0, 1 x on61@0". */
std::string runs (const std::string& output)
{
	std::string text;
	std::string last;
	int n = 0;
	auto flush = [&] {
		if (n > 0)
			text += (text.empty () ? "" : ", ") + std::to_string (n) + " x " + last;
	};
	for (std::string event : eventsIn (output))
	{
		// Controller values vary; their number and place are what count here.
		if (event.rfind ("cc", 0) == 0)
			event = event.substr (0, event.find ('=')) + event.substr (event.find ('@'));
		if (event != last)
		{
			flush ();
			last = event;
			n = 0;
		}
		++n;
	}
	flush ();
	return text;
}

class BlockOrder : public testing::Test
{
protected:
	// A stopped first block carries out the release that the link's start requested.
	void SetUp () override { tessel.block (kBlock); }

	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
};

// The application's note off for a pitch that no longer sounds comes at any moment, also while
// a block has placed its note on of that pitch and not yet handed it over.
TEST_F (BlockOrder, NoteOffsSentAtOnceNeverLandAmongTheBlocksOwnEvents)
{
	// A half-beat loop: note on 72 at offset 3000 of every other block, ended at the loop's end,
	// and controllers after it that keep the block busy between its first event and its last.
	std::vector<Bytes> loop {tessel::loopLengthBody (0.5), on (0.125, 72)};
	for (int i = 0; i < 200; ++i)
		loop.push_back (midiEventBody (0.2, 0xB0, 1, i % 128));
	tessel.schedule (peer, loop);
	tessel.playFrom (0.0);

	std::atomic<bool> done {false};
	std::string failure;
	std::thread application ([&] {
		Bytes offs;
		for (int i = 0; i < 16; ++i)
			offs = offs + tessel::frame (atOnce (0x80, 72));
		try
		{
			while (!done.load ())
				peer.send (offs);
		}
		catch (const std::exception& e)
		{
			failure = e.what ();
		}
	});
	tessel::HostModel host;
	constexpr long kBlocks = 20000;
	for (long b = 0; b < kBlocks; ++b)
	{
		tessel.block (kBlock);
		const std::string fault = host.play (tessel.plugin ().outputEvents ().events (), b);
		if (!fault.empty ())
		{
			ADD_FAILURE () << "block " << b << ": " << fault;
			break;
		}
	}
	done.store (true);
	application.join ();
	EXPECT_EQ (failure, "");

	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (host.play (tessel.plugin ().outputEvents ().events (), kBlocks), "");
	EXPECT_EQ (host.sounding (), "");
}

TEST_F (BlockOrder, TheApplicationsImmediateEventsLeaveTheBlockItsRoom)
{
	tessel.schedule (peer, {on (1.0, 60), on (1.25, 61)});
	tessel.playFrom (1.0);
	// Between two blocks, more note offs for pitches that do not sound than a block has room for.
	std::vector<Bytes> offs;
	for (int i = 0; i < 5000; ++i)
		offs.push_back (atOnce (0x80, i % 60));
	tessel.schedule (peer, offs);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0");
}

} // namespace

namespace {

// More of the schedule's events than a block has room for, on both sides of the loop's end: the
// room takes its bound and the release at the loop's end its own place; the rest are dropped.
TEST_F (BlockOrder, ABlockCrowdedOnBothSidesOfTheLoopEndPlacesNoMoreThanItsRoom)
{
	std::vector<Bytes> loop {tessel::loopLengthBody (4.0), on (3.875, 60)};
	for (int i = 0; i < 4096; ++i)
		loop.push_back (cc (3.90625, i % 128));
	for (int i = 0; i < 4200; ++i)
		loop.push_back (cc (0.0625, i % 128));
	tessel.schedule (peer, loop);
	tessel.plugin ().setOutputEventCapacity (16384);
	tessel.playFrom (3.875);
	tessel.block (kBlock);
	EXPECT_EQ (runs (tessel.output ()), "1 x on60@0, 4095 x cc1@750, 1 x off60@3000");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

// Whatever fills the queue of events played at once, a note on in it keeps its note off.
TEST_F (BlockOrder, AFullQueueOfEventsPlayedAtOnceKeepsTheNoteOffOfEveryNoteOnItHolds)
{
	auto controllers = [] {
		std::vector<Bytes> bodies;
		for (int i = 0; i < 4095; ++i)
			bodies.push_back (midiEventBody (-1.0, 0xB0, 1, i % 128));
		return bodies;
	};
	struct
	{
		const char* what;
		std::vector<Bytes> bodies;
		const char* heard;
	} const cases[] = {
	    {"after the controllers", joined ({controllers (), {atOnce (0x90, 61), atOnce (0x80, 61)}}),
	     "4095 x cc1@0, 1 x on61@0, 1 x off61@0"},
	    {"around the controllers", joined ({{atOnce (0x90, 61)}, controllers (), {atOnce (0x80, 61)}}),
	     "1 x on61@0, 4095 x cc1@0, 1 x off61@0"},
	};
	tessel.plugin ().setOutputEventCapacity (8192);
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		tessel.schedule (peer, c.bodies);
		tessel.block (kBlock);
		EXPECT_EQ (runs (tessel.output ()), c.heard);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
	}
}

// A block that could hand over nothing keeps at most one note off per sounding note, and what it
// keeps leaves the next block its own room.
TEST_F (BlockOrder, WhatABlockKeepsIsBoundedByTheNotesThatSound)
{
	std::vector<Bytes> bodies {on (1.0, 60), on (1.5, 61)};
	for (int i = 0; i < 4096; ++i)
		bodies.push_back (off (1.3, 60));
	tessel.schedule (peer, bodies);
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	TestHost::ProcessOptions noOutput;
	noOutput.noOutputEvents = true;
	tessel.block (kBlock, noOutput);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0 on61@0");
}

// Short notes, each note on followed in the list by its note off half a step later, on pitches
// 60 to 71 in turn.
std::vector<Bytes> shortNotes (double from, double to, int n)
{
	std::vector<Bytes> bodies;
	const double step = (to - from) / n;
	for (int i = 0; i < n; ++i)
	{
		bodies.push_back (on (from + i * step, 60 + i % 12));
		bodies.push_back (off (from + (i + 0.5) * step, 60 + i % 12));
	}
	return bodies;
}

// What those notes sound like, first to last, offsets left out: "on60", "off60", "on61", ...
std::vector<std::string> heardWhole (int n)
{
	std::vector<std::string> events;
	for (int i = 0; i < n; ++i)
	{
		const std::string pitch = std::to_string (60 + i % 12);
		events.push_back ("on" + pitch);
		events.push_back ("off" + pitch);
	}
	return events;
}

// Where the output, offsets left out, first differs from what was expected; empty where nowhere.
std::string differenceFrom (const std::vector<std::string>& expected, const std::string& output)
{
	std::vector<std::string> heard;
	for (const std::string& event : eventsIn (output))
		heard.push_back (event.substr (0, event.find ('@')));
	for (size_t i = 0; i < std::max (heard.size (), expected.size ()); ++i)
		if (i >= heard.size () || i >= expected.size () || heard[i] != expected[i])
			return "event " + std::to_string (i) + ": heard " + (i < heard.size () ? heard[i] : "nothing") +
			       ", expected " + (i < expected.size () ? expected[i] : "nothing") + " (" +
			       std::to_string (heard.size ()) + " heard, " + std::to_string (expected.size ()) + " expected)";
	return {};
}

// Note offs have a room of their own: a crowded block plays whole every note whose note on found a
// place, and a note off whose note on was dropped ends nothing.
TEST_F (BlockOrder, ACrowdedBlockPlaysWholeTheNotesThatFoundAPlace)
{
	struct
	{
		const char* what;
		std::vector<Bytes> bodies;
		double from;
		std::vector<std::string> heard;
	} const cases[] = {
	    {"4,096 notes in one block", shortNotes (1.0, 1.25, 4096), 1.0, heardWhole (4096)},
	    {"6,144 notes in one block: the first 4,096", shortNotes (1.0, 1.25, 6144), 1.0, heardWhole (4096)},
	    {"2,048 notes on each side of the loop's end",
	     joined ({{tessel::loopLengthBody (4.0)}, shortNotes (3.875, 4.0, 2048), shortNotes (0.0, 0.125, 2048)}), 3.875,
	     joined ({heardWhole (2048), heardWhole (2048)})},
	    {"3,072 notes on each side of the loop's end: 1,024 after it",
	     joined ({{tessel::loopLengthBody (4.0)}, shortNotes (3.875, 4.0, 3072), shortNotes (0.0, 0.125, 3072)}), 3.875,
	     joined ({heardWhole (3072), heardWhole (1024)})},
	};
	tessel.plugin ().setOutputEventCapacity (16384);
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		tessel.schedule (peer, c.bodies);
		tessel.playFrom (c.from);
		tessel::HostModel host;
		tessel.block (kBlock);
		EXPECT_EQ (differenceFrom (c.heard, tessel.output ()), "");
		EXPECT_EQ (host.play (tessel.plugin ().outputEvents ().events (), 0), "");
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
		// A clear ends this case: the schedule empties and the loop is none again.
		tessel.schedule (peer, {{0x0C}, tessel::loopLengthBody (std::numeric_limits<double>::max ())});
		tessel.transport.setPlaying (false);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
	}
}

// A note off whose note on found no place ends nothing and takes no place: the notes of its
// block play, and end at their own note offs in later blocks.
TEST_F (BlockOrder, ANoteOffWhoseNoteOnWasDroppedEndsNoOtherNote)
{
	std::vector<Bytes> bodies {on (1.1, 60)};
	for (int i = 0; i < 4094; ++i)
		bodies.push_back (cc (1.0, i % 128));
	bodies.insert (bodies.end (), {on (1.05, 60), on (1.2, 62), off (1.22, 62), off (1.3, 60), off (1.6, 60)});
	tessel.schedule (peer, bodies);
	tessel.plugin ().setOutputEventCapacity (8192);
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (runs (tessel.output ()), "4094 x cc1@0, 1 x on60@1200, 1 x on60@2400");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@1200");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@2400");
}

// A note off past both rooms ends the note it falls in, not one that starts after it: here the
// loop's end has already ended that note, and the note on after the note off plays whole.
TEST_F (BlockOrder, ANoteOffThatFindsNoPlaceEndsNoNoteStartedAfterIt)
{
	// The loop ends at offset 3000 of the first block.
	std::vector<Bytes> loop {tessel::loopLengthBody (4.0)};
	for (int i = 0; i < 4094; ++i)
		loop.push_back (cc (0.0, i % 128));
	for (int i = 0; i < 4096; ++i)
		loop.push_back (off (0.0, 61));
	loop.insert (loop.end (), {on (0.1, 60), off (0.5, 60), on (3.9, 60), off (0.05, 60)});
	tessel.schedule (peer, loop);
	tessel.plugin ().setOutputEventCapacity (8192);
	tessel.playFrom (3.875);
	tessel.block (kBlock);
	EXPECT_EQ (runs (tessel.output ()), "1 x on60@599, 1 x off60@3000, 4094 x cc1@3000, 1 x on60@5400");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@3000");
}

// Past the room of note offs, a pitch's note offs go out as one at the latest of their offsets.
TEST_F (BlockOrder, NoteOffsPastTheirRoomEndTheirNotesAtTheLatestOfTheirOffsets)
{
	std::vector<Bytes> loop {on (1.0, 60), on (1.0, 60)};
	for (int i = 0; i < 4096; ++i)
		loop.push_back (off (1.3, 61));
	loop.insert (loop.end (), {off (1.375, 60), off (1.3, 60)});
	tessel.schedule (peer, loop);
	tessel.plugin ().setOutputEventCapacity (8192);
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0 on60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@3000 off60@3000");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

} // namespace
