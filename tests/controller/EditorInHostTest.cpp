// The editor from end to end, as a Linux host and a user see it: the module loaded from its
// bundle, its editor embedded in a real X11 window on a private Xvfb server and run by the host's
// run loop, the link's state arriving from a companion client, and a real click reaching that
// client as a frame.
#include "Tessel.h"

#include "x11host/hostwindow.h"
#include "x11host/plugframe.h"
#include "x11host/runloop.h"
#include "x11host/xinput.h"
#include "x11host/xvfb.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Steinberg;
using namespace std::chrono_literals;
using test::Bytes;

namespace {

// Where resources/editor.uidesc puts the footer's status dot and the Generate button.
constexpr int kDotX = 25, kDotY = 294;
constexpr int kGenerateX = 346, kGenerateY = 195;
constexpr X11Host::Rgb kConnectedDot {0x4a, 0xde, 0x80};
constexpr X11Host::Rgb kWaitingFooter {0x1c, 0x20, 0x30};

class EditorInHost : public testing::Test
{
protected:
	static void SetUpTestSuite ()
	{
		xvfb = new X11Host::Xvfb;
		if (!xvfb->start ())
			FAIL () << xvfb->getError ();
	}
	static void TearDownTestSuite ()
	{
		delete xvfb;
		xvfb = nullptr;
	}
	void TearDown () override
	{
		close ();
		plugFrame->release ();
		runLoop->release ();
	}

	/** Creates the editor and attaches it to the host's window; answers its child window. */
	unsigned long open ()
	{
		view = tessel.plugin ().controller ()->createView ("editor");
		if (!view)
			return 0;
		ViewRect size;
		EXPECT_EQ (view->getSize (&size), kResultTrue);
		EXPECT_EQ (size.getWidth (), 480);
		EXPECT_EQ (size.getHeight (), 312);
		EXPECT_EQ (view->setFrame (plugFrame), kResultTrue);
		EXPECT_EQ (view->attached (window.getParentHandle (), kPlatformTypeX11EmbedWindowID), kResultOk);
		window.sync ();
		auto children = window.getChildren ();
		return children.size () == 1 ? children[0] : 0;
	}
	void close ()
	{
		if (!view)
			return;
		EXPECT_EQ (view->removed (), kResultOk);
		view->setFrame (nullptr);
		view->release ();
		view = nullptr;
	}
	bool waitForPixel (unsigned long child, int x, int y, X11Host::Rgb expected)
	{
		return runLoop->runUntil ([&] { return window.getPixel (child, x, y) == expected; }, 10s);
	}
	/** Frames from the companion client, handled by the processor (and so by the controller, which
	    posts its view updates) before the sync returns; then every editor timer runs once, and the
	    one that drains the posts has run them. */
	void fromCompanion (const std::vector<Bytes>& bodies)
	{
		for (const Bytes& body : bodies)
			peer.send (tessel::frame (body));
		tessel.sync (peer);
		EXPECT_TRUE (runLoop->runTimersOnce (10s)) << "the editor's timers stopped";
	}
	/** A real click on Generate; answers the frame the companion client receives. */
	Bytes clickGenerate ()
	{
		auto toProcessor = tessel.plugin ().toComponent ();
		const size_t before = toProcessor->messages ("Generate").size ();
		X11Host::XInput input (window.getDisplay ());
		EXPECT_TRUE (input.isAvailable ());
		input.click (window.getWindow (), kGenerateX, kGenerateY);
		// The processor writes the frame while the click is handled, on this thread.
		if (!runLoop->runUntil ([&] { return toProcessor->messages ("Generate").size () > before; }, 10s))
			return {};
		return peer.read (7, 5s).value_or (Bytes {});
	}

	static X11Host::Xvfb* xvfb;
	tessel::Tessel tessel;
	test::Peer peer;
	X11Host::HostWindow window {480, 312};
	X11Host::RunLoop* runLoop = new X11Host::RunLoop;
	X11Host::PlugFrame* plugFrame = new X11Host::PlugFrame (runLoop);
	IPlugView* view {nullptr};
};
X11Host::Xvfb* EditorInHost::xvfb = nullptr;

TEST_F (EditorInHost, ShowsTheLinkAndSendsGenerateFromARealClick)
{
	unsigned long child = open ();
	ASSERT_NE (child, 0u) << "one child window inside the host's";
	ASSERT_TRUE (waitForPixel (child, 470, 300, kWaitingFooter)) << "waiting for the companion";
	EXPECT_TRUE (window.savePNG (child, TESSEL_SCREENSHOT_DIR "/editor-in-host-offline.png"));

	// Reopened while still offline, with no status change left to apply: the grey offline button
	// alone, without the violet Generate button over it.
	close ();
	child = open ();
	ASSERT_NE (child, 0u);
	ASSERT_TRUE (waitForPixel (child, 470, 300, kWaitingFooter));
	const X11Host::Rgb button = window.getPixel (child, kGenerateX - 100, kGenerateY);
	EXPECT_LT (std::abs (button.blue - button.red), 12) << "grey, not violet: " << int (button.red) << ","
	                                                     << int (button.green) << "," << int (button.blue);

	peer = tessel.connect ();
	fromCompanion ({{0x08, 0x01}}); // DAW mode on
	ASSERT_TRUE (waitForPixel (child, kDotX, kDotY, kConnectedDot)) << "Footer Connected";
	EXPECT_TRUE (window.savePNG (child, TESSEL_SCREENSHOT_DIR "/editor-in-host.png"));

	// The application picks D# minor; Generate carries what the menus show.
	fromCompanion ({{0x06, 0x03}, {0x07, 0x01}});
	EXPECT_EQ (clickGenerate (), (Bytes {0x00, 0x00, 0x00, 0x03, 0x01, 0x03, 0x01}));

	// Closed and opened again: fresh menus of exactly 12 keys and 2 scales, starting at the first.
	close ();
	window.sync ();
	EXPECT_TRUE (window.getChildren ().empty ());
	child = open ();
	ASSERT_NE (child, 0u);
	ASSERT_TRUE (waitForPixel (child, kDotX, kDotY, kConnectedDot));
	fromCompanion ({{0x06, 0x0C}, {0x07, 0x02}}); // no such key or scale: ignored
	EXPECT_EQ (clickGenerate (), (Bytes {0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00}));
	fromCompanion ({{0x06, 0x0B}, {0x07, 0x01}}); // the last of each
	EXPECT_EQ (clickGenerate (), (Bytes {0x00, 0x00, 0x00, 0x03, 0x01, 0x0B, 0x01}));
}

TEST_F (EditorInHost, AViewAskedForItsSizeAndReleasedLeavesTheOpenEditorLive)
{
	unsigned long child = open ();
	ASSERT_NE (child, 0u);
	// As hosts do before they open another window: a view asked its size and platform, released.
	IPlugView* asked = tessel.plugin ().controller ()->createView ("editor");
	ASSERT_NE (asked, nullptr);
	ViewRect size;
	EXPECT_EQ (asked->getSize (&size), kResultTrue);
	EXPECT_EQ (asked->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
	asked->release ();

	peer = tessel.connect ();
	fromCompanion ({{0x08, 0x01}}); // DAW mode on
	ASSERT_TRUE (waitForPixel (child, kDotX, kDotY, kConnectedDot)) << "Footer Connected";
	EXPECT_EQ (clickGenerate (), (Bytes {0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00}));
}

} // namespace
