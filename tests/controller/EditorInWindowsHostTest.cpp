// The editor from end to end, as a Windows host and a user see it: the module loaded from its
// bundle, its editor a child of a window the host made, its timers and input arriving as window
// messages on this thread, the link's state from a companion client, and a click reaching that
// client as a frame. Needs a display (under Wine: an X server).
#include "Tessel.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>

using namespace Steinberg;
using namespace std::chrono_literals;
using test::Bytes;

namespace {

// Where resources/editor.uidesc puts the footer's status dot and the Generate button.
constexpr int kDotX = 25, kDotY = 294;
constexpr int kGenerateX = 346, kGenerateY = 195;
constexpr COLORREF kConnectedDot = RGB (0x4a, 0xde, 0x80);

/** Dispatches this thread's messages until done answers true or the time is up. */
bool runUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout = 10s)
{
	const auto end = std::chrono::steady_clock::now () + timeout;
	for (;;)
	{
		MSG msg;
		while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
		{
			TranslateMessage (&msg);
			DispatchMessageW (&msg);
		}
		if (done ())
			return true;
		if (std::chrono::steady_clock::now () > end)
			return false;
		Sleep (5);
	}
}

class EditorInWindowsHost : public testing::Test
{
protected:
	void SetUp () override
	{
		WNDCLASSEXW wc {};
		wc.cbSize = sizeof (wc);
		wc.lpfnWndProc = DefWindowProcW;
		wc.hInstance = GetModuleHandleW (nullptr);
		wc.lpszClassName = L"TesselEditorHost";
		RegisterClassExW (&wc);
		// Never the active window: without a window manager, Wine waits for focus to move.
		host = CreateWindowExW (WS_EX_NOACTIVATE, L"TesselEditorHost", L"Host", WS_POPUP, 0, 0, 480, 312,
		                        nullptr, nullptr, wc.hInstance, nullptr);
		ASSERT_TRUE (host);
		ShowWindow (host, SW_SHOWNOACTIVATE);
	}
	void TearDown () override
	{
		if (view)
		{
			view->removed ();
			view->release ();
		}
		DestroyWindow (host);
	}

	COLORREF pixel (HWND window, int x, int y)
	{
		HDC dc = GetDC (window);
		const COLORREF c = GetPixel (dc, x, y);
		ReleaseDC (window, dc);
		return c;
	}
	void fromCompanion (const std::vector<Bytes>& bodies)
	{
		for (const Bytes& body : bodies)
			peer.send (tessel::frame (body));
		tessel.sync (peer);
		runUntil ([] { return false; }, 100ms);
	}

	tessel::Tessel tessel;
	test::Peer peer;
	HWND host {nullptr};
	IPlugView* view {nullptr};
};

TEST_F (EditorInWindowsHost, ShowsTheLinkAndSendsGenerateFromAClick)
{
	view = tessel.plugin ().controller ()->createView ("editor");
	ASSERT_TRUE (view);
	EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);
	ASSERT_EQ (view->attached (host, kPlatformTypeHWND), kResultOk);
	HWND child = GetWindow (host, GW_CHILD);
	ASSERT_TRUE (child) << "a child window inside the host's";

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
