// Where scheduled positions land in a block: tempo 120 (2 beats a second), 48 kHz, blocks of
// 6000 samples (a quarter of a beat), a loop of 4 beats unless a case names another.
#include "plugin/LoopWindow.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using Quorvanta::LoopWindow;
using Placement = LoopWindow::Placement;

namespace {

constexpr double kTempo = 120;
constexpr double kRate = 48000;
constexpr int kBlock = 6000;
const double kNaN = std::numeric_limits<double>::quiet_NaN ();

struct Case
{
	const char* name;
	double cursor;
	double host;
	double loop;
	double position;
	Placement placement;
	int offset;
};

const Case kCases[] = {
    // A block that crosses the loop's end.
    {"at the window start", 3.875, 3.875, 4.0, 3.875, Placement::BeforeWrap, 0},
    {"before the wrap", 3.875, 3.875, 4.0, 3.9375, Placement::BeforeWrap, 1500},
    {"loop start after the wrap", 3.875, 3.875, 4.0, 0.0, Placement::AfterWrap, 3000},
    {"after the wrap", 3.875, 3.875, 4.0, 0.0625, Placement::AfterWrap, 4500},
    {"before the cursor", 3.875, 3.875, 4.0, 3.8125, Placement::Outside, 0},
    {"at the wrapped end", 3.875, 3.875, 4.0, 0.125, Placement::Outside, 0},
    {"at the loop length", 3.875, 3.875, 4.0, 4.0, Placement::Outside, 0},
    // The block after it.
    {"next block start", 0.125, 0.125, 4.0, 0.125, Placement::BeforeWrap, 0},
    {"next block middle", 0.125, 0.125, 4.0, 0.25, Placement::BeforeWrap, 3000},
    {"next block late", 0.125, 0.125, 4.0, 0.3125, Placement::BeforeWrap, 4500},
    {"next block end", 0.125, 0.125, 4.0, 0.375, Placement::Outside, 0},
    // No loop: positions play once, when the host passes them.
    {"no loop", 7.875, 7.875, DBL_MAX, 8.0, Placement::BeforeWrap, 3000},
    // A cursor that lags the host: what was passed over plays at once.
    {"lagging cursor, passed over", 3.625, 3.875, 4.0, 3.7, Placement::BeforeWrap, 0},
    {"lagging cursor, ahead", 3.625, 3.875, 4.0, 3.9375, Placement::BeforeWrap, 1500},
    // A position that is not a number never plays.
    {"not a number", 3.875, 3.875, 4.0, kNaN, Placement::Outside, 0},
};

class Placements : public testing::TestWithParam<Case>
{
};

TEST_P (Placements, LandWhereTheirBeatFalls)
{
	const Case& c = GetParam ();
	LoopWindow window;
	ASSERT_TRUE (LoopWindow::make (c.cursor, c.host, kTempo, kRate, kBlock, c.loop, window));
	int offset = -1;
	EXPECT_EQ (window.place (c.position, offset), c.placement);
	if (c.placement != Placement::Outside)
	{
		EXPECT_EQ (offset, c.offset);
	}
}

INSTANTIATE_TEST_SUITE_P (LoopWindow, Placements, testing::ValuesIn (kCases), [] (const auto& info) {
	std::string name = info.param.name;
	for (char& ch : name)
		if (!std::isalnum (static_cast<unsigned char> (ch)))
			ch = '_';
	return name;
});

TEST (LoopWindow, WrapReleaseFallsWhereTheHostReachesTheLoopEnd)
{
	struct
	{
		double cursor, host;
		bool wraps;
		double wrappedEnd;
		int releaseOffset;
	} const cases[] = {
	    {3.875, 3.875, true, 0.125, 3000},
	    // The cursor lags: the release still falls where the host reaches beat 4, inside the block.
	    {3.625, 3.875, true, 0.125, 3000},
	    // Ending exactly on the loop's end counts as reaching it; the release stays in the block.
	    {3.75, 3.75, true, 0.0, kBlock - 1},
	    {3.5, 3.5, false, 3.75, 0},
	};
	for (const auto& c : cases)
	{
		LoopWindow window;
		ASSERT_TRUE (LoopWindow::make (c.cursor, c.host, kTempo, kRate, kBlock, 4.0, window));
		EXPECT_EQ (window.wraps, c.wraps) << c.host;
		EXPECT_DOUBLE_EQ (window.wrappedEnd, c.wrappedEnd) << c.host;
		if (c.wraps)
		{
			EXPECT_EQ (window.wrapOffset (), c.releaseOffset) << c.host;
		}
	}
}

// A host works out its beat in its own way, which may round to the other side of the loop's end
// than the block before it did: a rounding error short of the end is at the loop's start.
TEST (LoopWindow, ABeatARoundingErrorShortOfTheLoopEndIsAtItsStart)
{
	constexpr double kLoop = 0.25;
	constexpr int kSamples = 1000; // a 24th of a beat
	const double length = kSamples / kRate * 2;
	int offset = -1;

	// A block that ends a rounding error short of the loop's end wraps at its last sample, and
	// leaves the cursor at the loop's start.
	LoopWindow before;
	const double host = std::nextafter (kLoop - length, 0.0);
	ASSERT_TRUE (LoopWindow::make (host, host, kTempo, kRate, kSamples, kLoop, before));
	ASSERT_LT (before.end, kLoop);
	EXPECT_TRUE (before.wraps);
	EXPECT_EQ (before.wrapOffset (), kSamples - 1);
	EXPECT_EQ (before.place (0.0, offset), Placement::Outside);

	// The next block plays from the loop's start, whether the host puts it a rounding error after
	// the end or before it.
	for (double next : {5 * kLoop, std::nextafter (5 * kLoop, 0.0)})
	{
		LoopWindow after;
		ASSERT_TRUE (LoopWindow::make (before.wrappedEnd, next, kTempo, kRate, kSamples, kLoop, after));
		EXPECT_FALSE (after.wraps) << next;
		EXPECT_EQ (after.place (0.0, offset), Placement::BeforeWrap) << next;
		EXPECT_EQ (offset, 0) << next;
		EXPECT_EQ (after.place (0.03125, offset), Placement::BeforeWrap) << next;
		EXPECT_EQ (offset, 750) << next;
		// Not the rest of the loop, which the block before placed.
		EXPECT_EQ (after.place (0.2, offset), Placement::Outside) << next;
	}
}

TEST (LoopWindow, LoopLengthsThatAreNotPositiveMeanNoLoop)
{
	for (double loop : {0.0, -4.0, kNaN})
	{
		EXPECT_EQ (LoopWindow::effectiveLoopLength (loop), DBL_MAX) << loop;
		LoopWindow window;
		ASSERT_TRUE (LoopWindow::make (7.875, 7.875, kTempo, kRate, kBlock, loop, window));
		int offset = -1;
		EXPECT_EQ (window.place (8.0, offset), Placement::BeforeWrap);
		EXPECT_EQ (offset, 3000);
	}
}

TEST (LoopWindow, PlacesNothingWithoutATempoOrSampleRate)
{
	LoopWindow window;
	for (double tempo : {0.0, -120.0, kNaN})
		EXPECT_FALSE (LoopWindow::make (0, 0, tempo, kRate, kBlock, 4.0, window)) << tempo;
	EXPECT_FALSE (LoopWindow::make (0, 0, kTempo, 0, kBlock, 4.0, window));
	EXPECT_FALSE (LoopWindow::make (0, kNaN, kTempo, kRate, kBlock, 4.0, window));
}

TEST (LoopWindow, OffsetsStayInsideTheBlock)
{
	// A block of 0 samples places due positions at 0.
	LoopWindow window;
	ASSERT_TRUE (LoopWindow::make (1.0, 2.0, kTempo, kRate, 0, 4.0, window));
	int offset = -1;
	EXPECT_EQ (window.place (1.5, offset), Placement::BeforeWrap);
	EXPECT_EQ (offset, 0);

	// A window longer than the loop plays each position once, and never past the block's end.
	ASSERT_TRUE (LoopWindow::make (0.0, 0.0, kTempo, kRate, 480000, 1.0, window));
	EXPECT_TRUE (window.wraps);
	EXPECT_EQ (window.place (0.5, offset), Placement::BeforeWrap);
	EXPECT_EQ (offset, 12000);
	EXPECT_LT (window.wrapOffset (), 480000);
}

} // namespace
