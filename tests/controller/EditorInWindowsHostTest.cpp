// The editor from end to end, as a Windows host and a user see it: the module loaded from its
// bundle, its editor a child of a window the host made, its timers and input arriving as window
// messages on this thread, the link's state from a companion client, and a click reaching that
// client as a frame. Needs a display (under Wine: an X server).
#include "Tessel.h"

#include "pluginterfaces/gui/iplugview.h"
#include "win32host/win32host.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

using namespace Steinberg;
using namespace std::chrono_literals;
using test::Bytes;
using Win32Host::runUntil;

namespace {

// Where resources/editor.uidesc puts the footer's status dot and the Generate button.
constexpr int kDotX = 25, kDotY = 294;
constexpr int kGenerateX = 346, kGenerateY = 195;
constexpr COLORREF kConnectedDot = RGB (0x4a, 0xde, 0x80);

class EditorInWindowsHost : public testing::Test
{
protected:
	void TearDown () override
	{
		if (view)
		{
			view->removed ();
			view->release ();
		}
	}

	COLORREF pixel (HWND window, int x, int y)
	{
		HDC dc = GetDC (window);
		const COLORREF c = GetPixel (dc, x, y);
		ReleaseDC (window, dc);
		return c;
	}
	/** Frames from the companion client, handled by the processor (and so by the controller, which
	    posts its view updates) before this returns. The editor's next timer tick runs them all:
	    callers wait for what they show. */
	void fromCompanion (const std::vector<Bytes>& bodies)
	{
		for (const Bytes& body : bodies)
			peer.send (tessel::frame (body));
		tessel.sync (peer);
	}

	tessel::Tessel tessel;
	test::Peer peer;
	Win32Host::HostWindow host {480, 312};
	IPlugView* view {nullptr};
};

TEST_F (EditorInWindowsHost, ShowsTheLinkAndSendsGenerateFromAClick)
{
	view = tessel.plugin ().controller ()->createView ("editor");
	ASSERT_TRUE (view);
	EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);
	ASSERT_EQ (view->attached (host.get (), kPlatformTypeHWND), kResultOk);
	const auto children = host.children ();
	ASSERT_EQ (children.size (), 1u) << "a child window inside the host's";
	HWND child = children[0];

	peer = tessel.connect ();
	fromCompanion ({{0x08, 0x01}, {0x06, 0x03}, {0x07, 0x01}}); // DAW mode on, D# minor
	ASSERT_TRUE (runUntil ([&] { return pixel (child, kDotX, kDotY) == kConnectedDot; })) << "Footer Connected";

	auto toProcessor = tessel.plugin ().toComponent ();
	const LPARAM at = MAKELPARAM (kGenerateX, kGenerateY);
	PostMessageW (child, WM_MOUSEMOVE, 0, at);
	PostMessageW (child, WM_LBUTTONDOWN, MK_LBUTTON, at);
	PostMessageW (child, WM_LBUTTONUP, 0, at);
	ASSERT_TRUE (runUntil ([&] { return !toProcessor->messages ("Generate").empty (); }));
	EXPECT_EQ (peer.read (7, 5s).value_or (Bytes {}), (Bytes {0x00, 0x00, 0x00, 0x03, 0x01, 0x03, 0x01}));

	EXPECT_EQ (view->removed (), kResultOk);
	EXPECT_FALSE (IsWindow (child));
	view->release ();
	view = nullptr;
}

} // namespace
