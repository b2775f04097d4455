// Loop-scheduled playback through the real processor: tempo 120 (2 beats a second), 48 kHz,
// blocks of 6000 samples (a quarter beat), a loop of 4 beats unless a test says otherwise.
#include "Tessel.h"

#include <gtest/gtest.h>

#include <limits>

using tessel::loopLengthBody;
using tessel::midiEventBody;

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
	tessel.schedule (peer, {loopLengthBody (4.0), on (3.5, 60), on (3.7, 61), on (3.9375, 62)});
	tessel.playFrom (3.375);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@3000");
	// The host jumps a quarter beat further than the block went: the cursor lags at 3.625.
	tessel.transport.locateMusic (3.875);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0 on62@1500 off60@3000 off61@3000 off62@3000");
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
