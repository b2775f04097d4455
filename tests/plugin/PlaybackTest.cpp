// Loop-scheduled playback through the real processor: tempo 120 (2 beats a second), 48 kHz,
// blocks of 6000 samples (a quarter beat), a loop of 4 beats unless a test says otherwise.
#include "HostModel.h"
#include "Tessel.h"

#include "host/eventlist.h"
#include "host/parameterchanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

using tessel::loopLengthBody;
using tessel::midiEventBody;
using test::operator+;

namespace {

constexpr int kBlock = 6000;
const double kNaN = std::numeric_limits<double>::quiet_NaN ();

tessel::Bytes on (double beat, int note) { return midiEventBody (beat, 0x90, note, 100); }
tessel::Bytes off (double beat, int note) { return midiEventBody (beat, 0x80, note, 0); }

class Playback : public testing::Test
{
protected:
	// A stopped first block carries out the release that the link's start requested.
	void SetUp () override { tessel.block (kBlock); }

	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();

	/** One block in which the host sets Bypass (parameter 2) at its start. */
	void blockSettingBypass (bool on)
	{
		auto changes = owned (new TestHost::ParameterChanges);
		changes->add (2, 0, on ? 1.0 : 0.0);
		TestHost::ProcessOptions options;
		options.inputParameterChanges = changes;
		tessel.block (kBlock, options);
	}
};

TEST_F (Playback, AWrappingBlockPlaysBothSidesOfTheLoopEndAndReleasesWhatSoundedBeforeIt)
{
	tessel.schedule (peer, {loopLengthBody (4.0), on (3.875, 60), on (3.9375, 61), on (0.0, 62),
	                        on (0.0625, 63), on (3.8125, 64), on (0.125, 65), on (4.0, 66),
	                        on (0.25, 67), on (0.3125, 68), on (0.375, 69)});
	tessel.playFrom (3.875);
	tessel.block (kBlock);
	// The note at the loop's start keeps sounding: only what sounded before the wrap is released.
	EXPECT_EQ (tessel.output (), "on60@0 on61@1500 off60@3000 off61@3000 on62@3000 on63@4500");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on65@0 on67@3000 on68@4500");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on69@0");
}

TEST_F (Playback, EndingExactlyOnTheLoopEndWrapsWithTheReleaseInsideTheBlock)
{
	tessel.schedule (peer, {loopLengthBody (4.0), on (3.75, 60), on (0.0, 61)});
	tessel.playFrom (3.75);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0 off60@5999");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0");
}

TEST_F (Playback, ALaggingCursorPlaysWhatWasPassedOverAndReleasesWhereTheHostReachesTheEnd)
{
	tessel.schedule (peer, {loopLengthBody (4.0), on (3.5, 60)});
	tessel.playFrom (3.375);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@3000");
	// A clear holds the cursor at 3.625 for a block while the host moves on to 3.875.
	tessel.schedule (peer, {{0x0C}, on (3.7, 61), on (3.9375, 62)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0 on62@1500 off61@3000 off62@3000");
}

TEST_F (Playback, AJumpWhilePlayingEndsWhatSoundsAndPlaysOnFromTheNewPosition)
{
	tessel.schedule (peer, {on (1.0, 60), on (4.0, 61), on (8.0, 62), on (12.0, 63), on (12.125, 64)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	// Forward without stopping: nothing that was skipped fires.
	tessel.transport.locateMusic (12.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0 on63@0 on64@3000");
	// Backward: the events there play again on their beats.
	tessel.transport.locateMusic (0.75);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off63@0 off64@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
}

TEST_F (Playback, BlocksOfChangingLengthDoNotCutNotes)
{
	tessel.schedule (peer, {on (1.0, 60), off (1.5, 60)});
	tessel.playFrom (1.0);
	std::string all;
	// Half a beat in blocks that grow and shrink, as in a host's split cycle.
	for (int numSamples : {752, 272, 0, 6000, 64, 4912, 6000})
	{
		tessel.block (numSamples);
		if (!tessel.output ().empty ())
			all += (all.empty () ? "" : " ") + tessel.output ();
	}
	EXPECT_EQ (all, "on60@0 off60@0");
}

TEST_F (Playback, WithoutALoopEachEventPlaysOnceWhenTheHostPassesIt)
{
	tessel.schedule (peer, {on (8.0, 60), midiEventBody (8.0, 0xB0, 7, 127)});
	tessel.playFrom (7.875);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@3000 cc7=127@3000");
	for (int i = 0; i < 40; ++i)
	{
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
	}
}

TEST_F (Playback, LoopLengthsThatAreNotPositiveNumbersMeanNoLoop)
{
	for (double length : {0.0, -4.0, kNaN})
	{
		tessel.schedule (peer, {{0x0C}, loopLengthBody (length), on (5.0, 60)});
		tessel.block (kBlock); // stopped: carries out the clear's release
		tessel.playFrom (4.875);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "on60@3000") << length;
		tessel.transport.setPlaying (false);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "off60@0") << length;
	}
}

TEST_F (Playback, PositionsOnTheWindowEdges)
{
	tessel.schedule (peer, {on (1.0, 60), on (1.25, 61), on (kNaN, 62)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0");
}

TEST_F (Playback, ReleasesEveryStartedNoteOnceAndLeavesControlChangesAlone)
{
	tessel.schedule (peer, {on (1.0, 60), on (1.0625, 60), off (1.09375, 60), midiEventBody (1.125, 0xB0, 74, 100)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0 on60@1500 off60@2250 cc74=100@3000");
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	// Stopping releases the one 60 still sounding, at the block's start, and plays nothing.
	EXPECT_EQ (tessel.output (), "off60@0");
}

TEST_F (Playback, AClearReleasesAtOnceAndTheNextBlockWalksOnFromTheOldCursor)
{
	tessel.schedule (peer, {on (1.0, 60)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");

	tessel.schedule (peer, {{0x0C}, on (1.3, 61), on (1.6, 62)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off60@0");
	// The cursor stayed at 1.25 while the host moved on to 1.5: what lies between is late.
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0 on62@2400");
}

TEST_F (Playback, BypassEndsWhatSoundsSilencesTheScheduleAndLetsItResumeOnTheBeat)
{
	tessel.schedule (peer, {on (1.0, 60), off (1.75, 60), on (2.0, 61), off (2.25, 61), on (3.0, 62)});
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");

	// Turned on mid-note: the note ends at once, the host's own MIDI still passes.
	Steinberg::Vst::Event thru = TestHost::noteOn (10, 70, 1.f);
	thru.busIndex = 1;
	tessel.plugin ().inputEvents ().addEvent (thru);
	blockSettingBypass (true);
	EXPECT_EQ (tessel.output (), "off60@0 on70@10/bus1");

	// Beats 1.5 to 2.5: nothing scheduled fires, the link still reports.
	tessel.sync (peer);
	tessel.transport.setChord (48, 60, 0x148);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	const auto frames = tessel.sync (peer);
	ASSERT_EQ (frames.size (), 1u);
	EXPECT_EQ (frames[0].at (0), 0x04);
	for (int i = 0; i < 3; ++i)
	{
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "") << i;
	}

	// Off again at beat 2.5: the schedule plays on from the host's position.
	blockSettingBypass (false);
	EXPECT_EQ (tessel.output (), "");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on62@0");
}

TEST_F (Playback, BypassedTheApplicationsImmediateEventsStartNothing)
{
	tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 60, 100)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	// What the application played at once ends with Bypass, as what the schedule played does.
	blockSettingBypass (true);
	EXPECT_EQ (tessel.output (), "off60@0");
	tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 61, 100), midiEventBody (-1.0, 0xB0, 7, 100),
	                        midiEventBody (-1.0, 0x80, 60, 0)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

// A note the application played at once while the host was stopped sounds like a scheduled one:
// once the host plays, the application's note off still ends it, and so does every release
// (starting to play elsewhere is a jump).
TEST_F (Playback, AnImmediateNoteTheHostTookEndsOnceThePlayStarts)
{
	struct
	{
		const char* what;
		std::function<void ()> end;
	} const cases[] = {
	    {"note off", [&] {
		     // Playing, the application starts nothing at once; a note off for what sounds still
		     // ends it, once.
		     tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 74, 100), midiEventBody (-1.0, 0xB0, 7, 100),
		                             midiEventBody (-1.0, 0x80, 72, 0), midiEventBody (-1.0, 0x80, 72, 0)});
		     tessel.block (kBlock);
	     }},
	    {"stop", [&] {
		     tessel.transport.setPlaying (false);
		     tessel.block (kBlock);
	     }},
	    {"jump", [&] {
		     tessel.transport.locateMusic (12.0);
		     tessel.block (kBlock);
	     }},
	    {"clear", [&] {
		     tessel.schedule (peer, {{0x0C}});
		     tessel.block (kBlock);
	     }},
	    {"bypass", [&] { blockSettingBypass (true); }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 72, 100)});
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "on72@0");
		// From where it stopped: no jump.
		tessel.transport.setPlaying (true);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
		c.end ();
		EXPECT_EQ (tessel.output (), "off72@0");
		blockSettingBypass (false);
		tessel.transport.setPlaying (false);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "");
	}
}

// The application's note off for a note it played at once ends that note only: once a release
// has ended it, the note off finds none and leaves the schedule's note of that pitch alone.
TEST_F (Playback, AnImmediateNoteOffEndsOnlyANotePlayedAtOnce)
{
	tessel.schedule (peer, {loopLengthBody (4.0), on (0.25, 72), off (1.0, 72)});
	tessel.transport.locateMusic (3.75);
	tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 72, 100)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on72@0");
	tessel.transport.setPlaying (true);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off72@5999");
	tessel.block (kBlock);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on72@0");
	tessel.schedule (peer, {midiEventBody (-1.0, 0x80, 72, 0)});
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.block (kBlock);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "off72@0");
}

// A release ends what sounded or waited when the application asked for it: a note the application
// plays at once after asking sounds until its own note off.
TEST_F (Playback, AReleaseEndsNothingTheApplicationPlaysAtOnceAfterAskingForIt)
{
	struct
	{
		const char* what;
		std::function<void ()> release;
	} const cases[] = {
	    {"clear", [&] { peer.send (tessel::frame ({0x0C})); }},
	    {"DAW mode off", [&] { peer.send (tessel::frame ({0x08, 0x00})); }},
	    {"a new connection", [&] {
		     peer.close ();
		     peer = tessel.connect ();
	     }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 59, 100)});
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "on59@0");
		c.release ();
		tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 60, 100)});
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "off59@0 on60@0");
		tessel.schedule (peer, {midiEventBody (-1.0, 0x80, 60, 0)});
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "off60@0");
	}
}

// A host may pass no context, now and then or never. The application's release then ends what
// sounds all the same, and what it plays at once after asking for one still reaches the host.
TEST (PlaybackWithoutAContext, TheApplicationsReleaseEndsWhatSoundsAndWhatFollowsItGoesOut)
{
	for (const bool contextOnce : {true, false})
	{
		SCOPED_TRACE (contextOnce ? "a context in the first block only" : "never a context");
		tessel::Tessel tessel;
		test::Peer peer = tessel.connect ();
		if (contextOnce)
			tessel.block (kBlock);
		auto block = [&] {
			tessel.plugin ().process (kBlock, nullptr);
			return tessel.output ();
		};
		// Without a context first, the release that the link's start asked for comes first.
		tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 60, 100), midiEventBody (-1.0, 0x80, 60, 0)});
		EXPECT_EQ (block (), "on60@0 off60@0");
		tessel.schedule (peer, {midiEventBody (-1.0, 0x90, 61, 100)});
		EXPECT_EQ (block (), "on61@0");
		tessel.schedule (peer, {{0x0C}, midiEventBody (-1.0, 0x80, 61, 0), midiEventBody (-1.0, 0x90, 62, 100)});
		EXPECT_EQ (block (), "off61@0 on62@0");
		tessel.schedule (peer, {midiEventBody (-1.0, 0x80, 62, 0)});
		EXPECT_EQ (block (), "off62@0");
	}
}

// The host adds up its beat block by block, and now and then reaches the loop's end a rounding
// error after the block before it ended: every pass still plays from its start, and every pass
// ends what sounds at the loop's end.
TEST_F (Playback, EveryPassOfAShortLoopPlaysWhateverTheHostsRounding)
{
	tessel.schedule (peer, {loopLengthBody (0.25), on (0.03125, 60), off (0.125, 60), on (0.2, 61)});
	tessel.playFrom (0.0);
	tessel::HostModel host;
	int starts = 0;
	// Blocks of 1000 samples, a 24th of a beat: six passes of the loop.
	for (int b = 0; b < 36; ++b)
	{
		tessel.block (1000);
		const std::string output = tessel.output ();
		ASSERT_EQ (host.play (tessel.plugin ().outputEvents ().events (), b), "") << "block " << b;
		starts += output.find ("on60@750") != std::string::npos;
		EXPECT_EQ (output.find ("on60@750") != std::string::npos, b % 6 == 0) << "block " << b << ": " << output;
		EXPECT_LE (host.voicesOf (61), 1u) << "block " << b << ": " << output;
	}
	EXPECT_EQ (starts, 6);
}

TEST_F (Playback, AFullOutputQueueNeverLeavesANoteSounding)
{
	std::vector<tessel::Bytes> bodies {on (1.0, 60)};
	for (int i = 0; i < 4096; ++i)
		bodies.push_back (midiEventBody (1.25, 0xB0, 1, 0));
	bodies.push_back (off (1.3, 60));
	bodies.push_back (on (1.3, 61));
	tessel.schedule (peer, bodies);
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	// The controllers fill the room for what starts, and the note on after them is dropped; the
	// note off, in a room of its own, ends 60 where it falls.
	tessel.plugin ().setOutputEventCapacity (8192);
	tessel.block (kBlock);
	const std::string controllers = tessel.output ();
	EXPECT_EQ (std::count (controllers.begin (), controllers.end (), ' ') + 1, 4097);
	EXPECT_EQ (controllers.find ("on"), std::string::npos);
	EXPECT_EQ (controllers.find ("off"), controllers.size () - std::string ("off60@1200").size ());
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

TEST_F (Playback, TheScheduleTakes65536EventsAndDropsMoreWhileTheLinkStaysUp)
{
	std::vector<tessel::Bytes> bodies;
	for (int i = 0; i < 65536; ++i)
		bodies.push_back (midiEventBody (100.0, 0xB0, 1, i % 128));
	bodies.push_back (on (1.0, 60));
	// Sent at once, then a sync request; reading them all takes a while under Wine.
	tessel::Bytes frames;
	for (const auto& body : bodies)
	{
		const tessel::Bytes f = tessel::frame (body);
		frames.insert (frames.end (), f.begin (), f.end ());
	}
	peer.send (frames + tessel::frame ({0x0B}));
	for (;;)
	{
		const auto body = peer.readFrame (std::chrono::minutes (2));
		ASSERT_TRUE (body);
		if (body->at (0) == 0x0A)
			break;
	}
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");

	// Emptied, it takes events again over the same connection.
	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	tessel.schedule (peer, {{0x0C}, on (1.0, 61)});
	tessel.block (kBlock);
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0");
}

TEST_F (Playback, NothingPlaysWithoutATempo)
{
	tessel.schedule (peer, {on (1.0, 60), on (1.1, 61)});
	for (double tempo : {0.0, kNaN, -120.0})
	{
		tessel.transport.setTempo (tempo);
		tessel.playFrom (1.0);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "") << tempo;
		tessel.transport.setPlaying (false);
		tessel.block (kBlock);
	}
}

} // namespace
