// CAutoAnimation: stepped by its own timer only while open and attached.
#include "testhelpers.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cautoanimation.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace TestHelpers;

namespace {

struct Animation : testing::Test
{
	void SetUp () override
	{
		// Four 10x10 images, red, green, blue and yellow in that order; the drawing check below
		// relies on index 1 being green.
		resources.writeStrip ("strip.png", 10, 10, {kRedCColor, kGreenCColor, kBlueCColor, kYellowCColor});
		strip = owned (new CBitmap (CResourceDescription ("strip.png")));
		ASSERT_TRUE (strip->isLoaded ());
		animation = new CAutoAnimation (CRect (0, 0, 10, 10), nullptr, 1009, strip);
		// One step every 50 ms; each advance below is a multiple of this.
		animation->setAnimationTime (50);
	}
	TempResources resources;
	SharedPointer<CBitmap> strip;
	CAutoAnimation* animation {nullptr};
};

TEST_F (Animation, StepsOnlyBetweenOpenWindowAndCloseWindow)
{
	OffscreenFrame frame (40, 40);
	frame->addView (animation);
	EXPECT_EQ (animation->getNumSubPixmaps (), 4);

	// Attached but not opened, so no timer exists and half a second leaves the first image.
	frame.runLoop.advance (500);
	EXPECT_EQ (animation->getCurrentPixmap (), 0);
	EXPECT_FALSE (animation->isAnimationRunning ());

	animation->openWindow ();
	EXPECT_TRUE (animation->isAnimationRunning ());
	// The step happens exactly at 50 ms: still 0 after 49, then 1 after one more.
	frame.runLoop.advance (49);
	EXPECT_EQ (animation->getCurrentPixmap (), 0);
	frame.runLoop.advance (1);
	EXPECT_EQ (animation->getCurrentPixmap (), 1);
	// 100 ms more is two steps, 1 to 3; the next 50 wraps to 0 because there are four images.
	frame.runLoop.advance (100);
	EXPECT_EQ (animation->getCurrentPixmap (), 3);
	frame.runLoop.advance (50);
	EXPECT_EQ (animation->getCurrentPixmap (), 0) << "wraps around";

	// What is drawn: the current image while open, nothing once closed.
	frame.runLoop.advance (50);
	// The 50 ms advance moved to image 1, green, and idle draws it into the offscreen image.
	frame->idle ();
	EXPECT_EQ (frame.platform ()->getImage ().getPixel (5, 5), kGreenCColor);
	animation->closeWindow ();
	EXPECT_FALSE (animation->isAnimationRunning ());
	EXPECT_EQ (frame.runLoop.getNbTimers (), 0u);
	frame.runLoop.advance (500);
	// closeWindow froze the index at 1 and removed the timer, so advancing changes nothing.
	EXPECT_EQ (animation->getCurrentPixmap (), 1);
	frame->idle ();
	EXPECT_EQ (frame.platform ()->getImage ().getPixel (5, 5), kBlackCColor) << "undrawn when closed: the frame shows through";

	// Opening again starts from the first image.
	animation->openWindow ();
	// openWindow restarts at 0 rather than resuming from 1.
	EXPECT_EQ (animation->getCurrentPixmap (), 0);
	frame.runLoop.advance (50);
	EXPECT_EQ (animation->getCurrentPixmap (), 1);
}

TEST_F (Animation, RunsOnlyWhileAttachedAndWithTimeAndFrames)
{
	// Opened before it is in a frame: runs from attachment until removal.
	auto kept = SharedPointer<CAutoAnimation> (animation);
	animation->openWindow ();
	// Open but not yet attached: the timer waits for attachment.
	EXPECT_FALSE (animation->isAnimationRunning ());
	{
		OffscreenFrame frame (40, 40);
		frame->addView (animation);
		EXPECT_TRUE (animation->isAnimationRunning ());
		frame.runLoop.advance (50);
		EXPECT_EQ (animation->getCurrentPixmap (), 1);
		// Passing false keeps the container from releasing the view, so the reference taken at
		// creation is dropped by hand with forget, and kept's reference keeps the view alive.
		frame->removeView (animation, false);
		animation->forget ();
		EXPECT_FALSE (animation->isAnimationRunning ());
		EXPECT_EQ (frame.runLoop.getNbTimers (), 0u);
		frame.runLoop.advance (500);
		EXPECT_EQ (animation->getCurrentPixmap (), 1);
	}

	// Without an animation time, or with a single image, nothing runs.
	OffscreenFrame frame (40, 40);
	// No setAnimationTime, so there is no interval to run a timer at.
	auto still = new CAutoAnimation (CRect (0, 0, 10, 10), nullptr, 1, strip);
	// It differs from the others only in its 40-pixel height, which the test expects to leave it
	// with a single image.
	auto single = new CAutoAnimation (CRect (0, 0, 10, 40), nullptr, 2, strip);
	single->setAnimationTime (50);
	frame->addView (still);
	frame->addView (single);
	still->openWindow ();
	single->openWindow ();
	EXPECT_FALSE (still->isAnimationRunning ());
	EXPECT_FALSE (single->isAnimationRunning ());
	frame.runLoop.advance (500);
	EXPECT_EQ (still->getCurrentPixmap (), 0);
	EXPECT_EQ (single->getCurrentPixmap (), 0);
}

} // namespace
