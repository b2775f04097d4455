// What the views draw, checked at chosen pixels of a template rendered in memory, and when they
// are drawn: at idle, and only what was dirty or invalid.
#include "testhelpers.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VSTGUI;
using namespace TestHelpers;

namespace {

// Each value in this template is checked at a chosen pixel below: the label's red back at its
// origin (10, 10), the half-opaque green container, the 50-pixel black-to-white gradient button,
// the kick button's bitmap and the empty option menu's back and frame.
const char* kRenderTemplate = R"(<vstgui-ui-description version="1">
  <bitmaps><bitmap name="kick" path="kick.png"/></bitmaps>
  <fonts><font name="Label" font-name="DejaVu Sans" size="12" bold="true"/></fonts>
  <colors>
    <color name="Background" rgba="#204060ff"/>
    <color name="Ink" rgba="#ffffffff"/>
  </colors>
  <gradients>
    <gradient name="Vertical">
      <color-stop rgba="#000000ff" start="0"/>
      <color-stop rgba="#ffffffff" start="1"/>
    </gradient>
  </gradients>
  <template name="view" class="CViewContainer" size="160, 100" background-color="Background">
    <view class="CTextLabel" uidesc-label="label" origin="10, 10" size="50, 20" title="Hello"
          font="Label" font-color="Ink" back-color="#ff0000" style-no-frame="true"/>
    <view class="CViewContainer" uidesc-label="dimmed" origin="70, 10" size="40, 30"
          background-color="#00ff00" opacity="0.5">
      <view class="CTextLabel" origin="0, 20" size="40, 10" back-color="#ffffff" style-no-frame="true"/>
    </view>
    <view class="CTextButton" origin="10, 40" size="50, 50" gradient="Vertical"
          gradient-highlighted="Vertical" frame-width="0" round-radius="0"/>
    <view class="CKickButton" origin="70, 50" size="10, 10" bitmap="kick"/>
    <view class="COptionMenu" origin="90, 50" size="60, 20" back-color="#404040" font-color="Ink"
          frame-color="#ffffff"/>
  </template>
</vstgui-ui-description>)";

// Passed to createView as the controller; valueChanged is the only member it overrides.
struct Root : IController
{
	void valueChanged (CControl*) override {}
};

// Sum of the absolute differences of the four channels, so (16, 160, 48) against (18, 158, 48)
// gives 4, within the tolerance of 6 used below.
int distance (const CColor& a, const CColor& b)
{
	return std::abs (a.red - b.red) + std::abs (a.green - b.green) + std::abs (a.blue - b.blue) +
	       std::abs (a.alpha - b.alpha);
}

struct Render : testing::Test
{
	void SetUp () override
	{
		resources.write ("render.uidesc", kRenderTemplate);
		// Two 10x10 frames stacked into a 10x20 PNG; the 10x10 kick button shows only the top,
		// magenta frame while released.
		resources.writeStrip ("kick.png", 10, 10, {kMagentaCColor, kCyanCColor});
		description = owned (new UIDescription (CResourceDescription ("render.uidesc")));
		ASSERT_TRUE (description->parse ());
		view = description->createView ("view", &root);
		ASSERT_NE (view, nullptr);
		frame->addView (view);
	}
	TempResources resources;
	Root root;
	SharedPointer<UIDescription> description;
	// The same size as the template, so the first idle paints exactly CRect (0, 0, 160, 100).
	OffscreenFrame frame {160, 100};
	CView* view {nullptr};
};

TEST_F (Render, TemplatePixelsHaveTheExpectedColours)
{
	auto image = frame->render ();
	ASSERT_EQ (image.getWidth (), 160);
	EXPECT_TRUE (image.savePNG (TESSEL_SCREENSHOT_DIR "/render-template.png"));

	struct Case
	{
		const char* what;
		int x, y;
		CColor expected;
	} cases[] = {
	    {"container background", 2, 2, CColor (0x20, 0x40, 0x60)},
	    {"label background", 11, 11, kRedCColor},
	    {"green at half alpha over the background", 72, 12, CColor (16, 160, 48)},
	    {"white child of the half-alpha container, over its green", 72, 35, CColor (136, 207, 152)},
	    {"gradient, top", 35, 41, CColor (8, 8, 8)},
	    {"gradient, middle", 35, 65, CColor (130, 130, 130)},
	    {"gradient, bottom", 35, 89, CColor (252, 252, 252)},
	    {"kick button, released image", 75, 55, kMagentaCColor},
	    {"empty option menu background", 120, 60, CColor (0x40, 0x40, 0x40)},
	    {"option menu frame", 90, 50, kWhiteCColor},
	};
	for (const auto& c : cases)
	{
		EXPECT_LE (distance (image.getPixel (c.x, c.y), c.expected), 6)
		    << c.what << ": " << image.getPixel (c.x, c.y).toString ();
	}

	// The PNG holds the same: read back as a bitmap and drawn into a fresh image.
	ASSERT_TRUE (image.savePNG (resources.path ("render.png")));
	// owned adopts the new bitmap's own reference, so it is freed when saved goes out of scope.
	auto saved = owned (new CBitmap (CResourceDescription (resources.path ("render.png"))));
	ASSERT_TRUE (saved->isLoaded ());
	EXPECT_EQ (saved->getSize (), CPoint (160, 100));
	CRenderedImage reread (160, 100);
	{
		// Scoped so the context is gone before reread is sampled.
		CDrawContext context (reread);
		context.drawBitmap (saved, CRect (0, 0, 160, 100));
	}
	// Exact equality: the PNG round trip must not change any sampled pixel.
	for (const auto& c : cases)
		EXPECT_EQ (reread.getPixel (c.x, c.y), image.getPixel (c.x, c.y)) << c.what;

	// The label's text is drawn in its font colour somewhere inside it.
	int ink = 0;
	// Scans the label's 50x20 area and counts pixels within 60 of white; more than 10 means glyphs
	// were drawn.
	for (int y = 10; y < 30; ++y)
		for (int x = 10; x < 60; ++x)
			ink += distance (image.getPixel (x, y), kWhiteCColor) < 60;
	EXPECT_GT (ink, 10);
}

TEST_F (Render, DrawsAtIdleOnlyWhatIsDirtyOrInvalid)
{
	auto platform = frame.platform ();
	frame->idle ();
	// Nothing has been drawn before the first idle, so the whole frame is painted once.
	ASSERT_EQ (platform->getPaintedRects (), std::vector<CRect> {CRect (0, 0, 160, 100)}) << "first draw";
	EXPECT_EQ (platform->getImage ().getPixel (11, 11), kRedCColor);
	platform->clearPaintedRects ();

	frame->idle ();
	EXPECT_TRUE (platform->getPaintedRects ().empty ()) << "nothing changed, nothing drawn";

	auto container = view->asViewContainer ();
	// Indices follow the template's order: 0 is the label, 1 the half-opaque container.
	auto label = dynamic_cast<CTextLabel*> (container->getView (0));
	auto dimmed = container->getView (1)->asViewContainer ();
	ASSERT_TRUE (label && dimmed);
	label->setText ("Changed");
	EXPECT_TRUE (platform->getPaintedRects ().empty ()) << "not before idle";
	frame->idle ();
	// Only the label's own area, origin (10, 10) plus size (50, 20).
	EXPECT_EQ (platform->getPaintedRects (), std::vector<CRect> {CRect (10, 10, 60, 30)});
	platform->clearPaintedRects ();

	// A nested view's area in frame coordinates; hiding it shows what lies below.
	dimmed->getView (0)->setVisible (false);
	frame->idle ();
	// The child's origin (0, 20) inside the container at (70, 10) puts it at (70, 30), 40x10; once
	// it is hidden, (72, 35) shows the container's half green, the value first checked at (72,
	// 12).
	EXPECT_EQ (platform->getPaintedRects (), std::vector<CRect> {CRect (70, 30, 110, 40)});
	EXPECT_LE (distance (platform->getImage ().getPixel (72, 35), CColor (16, 160, 48)), 6);
	platform->clearPaintedRects ();

	// Alpha takes effect at idle too, for the view and its children.
	dimmed->setAlphaValue (0.f);
	frame->idle ();
	// The whole container's area; at alpha 0 only the bare background remains at (72, 12).
	EXPECT_EQ (platform->getPaintedRects (), std::vector<CRect> {CRect (70, 10, 110, 40)});
	EXPECT_EQ (platform->getImage ().getPixel (72, 12), CColor (0x20, 0x40, 0x60));
}

} // namespace
