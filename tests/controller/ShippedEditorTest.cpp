// The editor as the module ships it: resources/editor.uidesc and its images hold every view the
// controller relies on, and the footers and panels it draws follow the link's state.
#include "ControllerFixture.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/platform/resources.h"

#include <cstdlib>

using namespace ControllerTest;
using namespace Steinberg::Vst;
using namespace VSTGUI;

namespace {

class ShippedEditor : public testing::Test
{
protected:
	void set (int status, bool daw, int generation)
	{
		host.send ("ServerStatusChanged", "Status", status);
		host.send ("DAWModeChanged", "Value", daw ? 1 : 0);
		host.send ("GenerationStatusChanged", "Value", generation);
	}
	/** Renders the editor, saves it as name.png beside the other screenshots and answers the
	    colour at (x, y). */
	CColor pixel (int x, int y, const char* name)
	{
		auto image = editor->frame->render ();
		image.savePNG (std::string (TESSEL_SCREENSHOT_DIR "/") + name + ".png");
		return image.getPixel (x, y);
	}
	static bool near (const CColor& a, const CColor& b)
	{
		return std::abs (a.red - b.red) <= 2 && std::abs (a.green - b.green) <= 2 && std::abs (a.blue - b.blue) <= 2;
	}

	struct ShippedResources
	{
		ShippedResources () { setResourcePath (TESSEL_RESOURCE_DIR); }
		~ShippedResources () { setResourcePath (""); }
	} shippedResources;
	ControllerHost host;
	std::unique_ptr<OpenEditor> editor = std::make_unique<OpenEditor> (host.controller, 480, 312);
};

TEST_F (ShippedEditor, HoldsEveryViewTheControllerUses)
{
	for (int32_t tag : {kMessageLabelTag, kOfflineLabelTag, kGeneratingLabelTag, kVersionLabelTag})
		EXPECT_NE (editor->control<CTextLabel> (tag), nullptr) << tag;
	EXPECT_EQ (editor->control<CTextLabel> (kVersionLabelTag)->getText ().getString (), "1.0.2");
	auto key = editor->control<COptionMenu> (kKeyOptionTag);
	auto scale = editor->control<COptionMenu> (kScaleOptionTag);
	ASSERT_TRUE (key && scale);
	EXPECT_EQ (key->getNbEntries (), 12);
	EXPECT_EQ (scale->getNbEntries (), 2);
	for (int32_t tag : {kGenerateTag, kOfflineButtonTag, kEnableDAWModeTag})
		EXPECT_NE (editor->control<CTextButton> (tag), nullptr) << tag;
	for (int32_t tag : {kSkipNextTag, kSkipPreviousTag})
		EXPECT_NE (editor->control<CControl> (tag), nullptr) << tag;
	for (int32_t i = 0; i < kNumTrackButtons; ++i)
	{
		auto track = editor->control<CKickButton> (kFirstTrackButtonTag + i);
		ASSERT_NE (track, nullptr) << i;
		ASSERT_NE (track->getBackground (), nullptr) << i;
		EXPECT_EQ (track->getBackground ()->getHeight (), 2 * track->getHeight ()) << "released and pressed";
	}
	// Each animation runs only with a time and a strip of several frames.
	for (int32_t tag : {kWaitingAnimationTag, kGenerateButtonAnimationTag, kOfflineAnimationTag, kGeneratingAnimationTag})
	{
		auto animation = editor->control<CAutoAnimation> (tag);
		ASSERT_NE (animation, nullptr) << tag;
		EXPECT_GT (animation->getAnimationTime (), 0u) << tag;
		EXPECT_GT (animation->getNumSubPixmaps (), 1) << tag;
	}
	EXPECT_TRUE (editor->control<CAutoAnimation> (kWaitingAnimationTag)->isAnimationRunning ());
}

TEST_F (ShippedEditor, FirstOpenWhileOfflineShowsOneButton)
{
	// No status has arrived: the grey offline button alone, no violet Generate button over it.
	const CColor button = pixel (244, 195, "editor-first-open-offline");
	EXPECT_LT (std::abs (button.blue - button.red), 12)
	    << int (button.red) << "," << int (button.green) << "," << int (button.blue);
}

TEST_F (ShippedEditor, FootersAndPanelsFollowTheLink)
{
	// The footer's status dot, and blank spots of the track and key panels.
	const int dotX = 25, dotY = 294;
	const int trackX = 458, trackY = 64;
	const int keyX = 206, keyY = 220;
	const CColor panel (0x1f, 0x23, 0x2b);
	const CColor panelDimmed (0x19, 0x1b, 0x20); // 0.3 of the panel over the background

	EXPECT_TRUE (near (pixel (dotX, dotY, "editor-waiting"), CColor (0x1c, 0x20, 0x30))) << "no dot while waiting";
	EXPECT_TRUE (near (pixel (trackX, trackY, "editor-waiting"), panelDimmed));
	EXPECT_TRUE (near (pixel (keyX, keyY, "editor-waiting"), panel));

	set (3, true, 0);
	EXPECT_EQ (pixel (dotX, dotY, "editor-connected"), CColor (0x4a, 0xde, 0x80));
	EXPECT_TRUE (near (pixel (trackX, trackY, "editor-connected"), panel));

	set (3, true, 1);
	EXPECT_TRUE (near (pixel (keyX, keyY, "editor-generating"), panelDimmed));

	host.send ("GenerationStatusChanged", "Value", 2);
	host.controller->receiveText ("A four-bar phrase in D minor");
	pixel (0, 0, "editor-message");

	set (3, false, 0);
	EXPECT_EQ (pixel (dotX, dotY, "editor-warning"), CColor (0xf5, 0x9e, 0x0b));
	EXPECT_TRUE (near (pixel (trackX, trackY, "editor-warning"), panelDimmed));

	set (1, false, 0);
	EXPECT_EQ (pixel (dotX, dotY, "editor-error"), CColor (0xef, 0x44, 0x44));
}

} // namespace
