// What one block hands the host, whatever the threads' timing: a list that runs forward in time,
// so that a host that plays it in time order hears what one that plays it in list order hears,
// and the application's events played at once neither slip in among the block's own nor take
// their room. Tempo 120, 48 kHz, blocks of 6000 samples (a quarter beat).
#include "HostModel.h"
#include "Tessel.h"

#include "host/eventlist.h"

#include <gtest/gtest.h>

#include <atomic>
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

std::vector<Bytes> joined (std::initializer_list<std::vector<Bytes>> parts)
{
	std::vector<Bytes> all;
	for (const auto& part : parts)
		all.insert (all.end (), part.begin (), part.end ());
	return all;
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
	size_t from = 0;
	while (from < output.size ())
	{
		size_t to = output.find (' ', from);
		if (to == std::string::npos)
			to = output.size ();
		std::string event = output.substr (from, to - from);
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
		from = to + 1;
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

// A note off that finds the schedule's room full ends the note it falls in, not one that starts
// after it: here the loop's end has already ended that note, and the note on after the note off
// gives the note off its place.
TEST_F (BlockOrder, ANoteOffThatFindsNoPlaceEndsNoNoteStartedAfterIt)
{
	// The loop ends at offset 3000 of the first block.
	std::vector<Bytes> loop {tessel::loopLengthBody (4.0)};
	for (int i = 0; i < 4094; ++i)
		loop.push_back (cc (0.0, i % 128));
	loop.insert (loop.end (), {on (0.1, 60), off (0.5, 60), on (3.9, 60), off (0.05, 60)});
	tessel.schedule (peer, loop);
	tessel.plugin ().setOutputEventCapacity (8192);
	tessel.playFrom (3.875);
	tessel.block (kBlock);
	EXPECT_EQ (runs (tessel.output ()), "1 x on60@599, 1 x off60@3000, 4094 x cc1@3000");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

// A block whose room the schedule's note offs fill alone starts nothing, so a note off past the
// room ends what of its pitch still sounds at the next block's start.
TEST_F (BlockOrder, ANoteOffPastARoomOfNoteOffsEndsItsNoteAtTheNextBlocksStart)
{
	std::vector<Bytes> loop {on (1.0, 60)};
	for (int i = 0; i < 4096; ++i)
		loop.push_back (off (1.3, 61));
	loop.push_back (off (1.3, 60));
	tessel.schedule (peer, loop);
	tessel.plugin ().setOutputEventCapacity (8192);
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0");
}

} // namespace
