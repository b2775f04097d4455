// What the module does when the host's output list refuses events, or when a block brings no list:
// a note the host received always ends, a note it refused never counts, nothing stale starts.
// Tempo 120, 48 kHz, blocks of 6000 samples (a quarter beat), and a host list of four events, as
// a host with a small fixed-size list hands over.
#include "Tessel.h"

#include "host/eventlist.h"

#include <gtest/gtest.h>

#include <functional>

using tessel::midiEventBody;

namespace {

constexpr int kBlock = 6000;

tessel::Bytes on (double beat, int note) { return midiEventBody (beat, 0x90, note, 100); }
tessel::Bytes off (double beat, int note) { return midiEventBody (beat, 0x80, note, 0); }

class OutputList : public testing::Test
{
protected:
	void SetUp () override
	{
		tessel.plugin ().setOutputEventCapacity (4);
		// A stopped first block carries out the release that the link's start requested.
		tessel.block (kBlock);
	}

	/** The host's own MIDI for the next block, at its start, so passed through ahead of anything
	    of the module's: n note ons from pitch 100 up. */
	void hostThru (int n)
	{
		for (int i = 0; i < n; ++i)
		{
			Steinberg::Vst::Event e = TestHost::noteOn (0, static_cast<Steinberg::int16> (100 + i), 1.f);
			tessel.plugin ().inputEvents ().addEvent (e);
		}
	}

	void blockWithoutList ()
	{
		TestHost::ProcessOptions noOutput;
		noOutput.noOutputEvents = true;
		tessel.block (kBlock, noOutput);
	}

	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
};

TEST_F (OutputList, ANoteOffTheHostRefusedArrivesInALaterBlock)
{
	tessel.schedule (peer, {on (1.0, 60), off (1.25, 60)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	hostThru (4);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on100@0 on101@0 on102@0 on103@0");
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

TEST_F (OutputList, ARefusedNoteOnNeverSoundsAndARefusedReleaseEndsItsNotesLater)
{
	tessel.schedule (peer, {on (1.0, 60), on (1.0, 61), on (1.0, 62), off (1.25, 62)});
	tessel.playFrom (1.0);
	hostThru (2);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on100@0 on101@0 on60@0 on61@0");
	// 62 never reached the host: no note off for it, scheduled or released.
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	hostThru (3);
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on100@0 on101@0 on102@0 off60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off61@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

TEST_F (OutputList, AWrapsReleaseTheHostRefusedComesAtTheNextBlocksStart)
{
	tessel.schedule (peer, {tessel::loopLengthBody (4.0), on (3.875, 60), on (3.875, 61), on (0.0, 62)});
	tessel.playFrom (3.875);
	hostThru (1);
	tessel.block (kBlock);
	// The loop ends at offset 3000, with room for one of the two note offs; 62, due after it,
	// finds the list full.
	EXPECT_EQ (tessel.output (), "on100@0 on60@0 on61@0 off60@3000");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off61@0");
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

TEST_F (OutputList, BlocksWithoutAListStartNothingAndEndWhatTheHostReceived)
{
	tessel.schedule (peer, {on (1.0, 60), on (2.0, 61), on (3.0, 62), on (4.0, 63), on (5.0, 64), on (6.0, 65),
	                        on (7.0, 66)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	// Beats 1.25 to 5.25, four note ons due, nowhere to put them.
	for (int i = 0; i < 16; ++i)
		blockWithoutList ();
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	// The cursor followed the host: the schedule plays on from there.
	tessel.block (kBlock);
	tessel.block (kBlock);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on65@0");
	// Stopped in a block without a list: what the host received ends in the next block with one.
	tessel.transport.setPlaying (false);
	blockWithoutList ();
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0 off65@0");
}

TEST_F (OutputList, OfTheApplicationsImmediateEventsOnlyNoteOffsWaitForAList)
{
	tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 72, 127)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on72@0");
	tessel.schedule (peer, {midiEventBody (-1.0, 0x80, 72, 0), midiEventBody (-1.0, 0x90, 73, 127),
	                        midiEventBody (-1.0, 0xB0, 7, 100)});
	blockWithoutList ();
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off72@0");
}

// An immediate note on the host never received needs no end: its note off is not sent either.
TEST_F (OutputList, AnImmediateNoteOffFollowsOnlyANoteOnTheHostTook)
{
	struct
	{
		const char* what;
		std::function<void ()> noteOnBlock;
	} const cases[] = {
	    {"no list", [&] { blockWithoutList (); }},
	    {"list full", [&] {
		     hostThru (4);
		     tessel.block (kBlock);
		     EXPECT_EQ (tessel.output (), "on100@0 on101@0 on102@0 on103@0");
	     }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 73, 127)});
		c.noteOnBlock ();
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
		tessel.schedule (peer, {midiEventBody (-1.0, 0x80, 73, 0)});
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
	}
}

// A host may refuse any one event and take the next. A note off it refused ends, in a later block,
// only a note that sounded when it was refused: a release it then took has ended that note.
TEST_F (OutputList, ARefusedNoteOffEndsNoNoteStartedAfterAReleaseTheHostTook)
{
	// Refuses the first note off for 60 that it is offered.
	class RefusesOneNoteOff : public TestHost::EventList
	{
	public:
		RefusesOneNoteOff () : EventList (64) {}
		Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override
		{
			if (!refused && e.type == Steinberg::Vst::Event::kNoteOffEvent && e.noteOff.pitch == 60)
			{
				refused = true;
				return Steinberg::kResultFalse;
			}
			return EventList::addEvent (e);
		}

	private:
		bool refused = false;
	};
	tessel.plugin ().setOutputEvents (owned (new RefusesOneNoteOff));
	// The loop ends at offset 3000 of the first block.
	tessel.schedule (peer, {tessel::loopLengthBody (4.0), on (3.875, 60), off (3.9, 60), on (0.0625, 60)});
	tessel.playFrom (3.875);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0 off60@3000 on60@4500");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0");
}

} // namespace
