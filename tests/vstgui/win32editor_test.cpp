// The editor as a Windows host sees it: attached to a window that the test made, driven through
// IPlugView, its timers and its input arriving as messages of its window on this thread, which
// the test's message loop dispatches. Needs a display (under Wine: an X server).
#include "recorders.h"
#include "testhelpers.h"

#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextbutton.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/platform/win32/gdiplusgraphics.h"

#include "public.sdk/source/main/moduleinit.h"
#include "win32host/win32host.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace VSTGUI;
using namespace TestHelpers;
using namespace std::chrono_literals;
using Win32Host::HostWindow;
using Win32Host::runFor;
using Win32Host::runUntil;

namespace {

const char* kEditorDescription = R"(<vstgui-ui-description version="1">
  <control-tags>
    <control-tag name="Generate" tag="1000"/>
    <control-tag name="Key" tag="1005"/>
  </control-tags>
  <gradients>
    <gradient name="Button"><color-stop rgba="#e0e0e0ff" start="0"/><color-stop rgba="#909090ff" start="1"/></gradient>
    <gradient name="Pressed"><color-stop rgba="#909090ff" start="0"/><color-stop rgba="#505050ff" start="1"/></gradient>
  </gradients>
  <template name="view" class="CViewContainer" size="200, 120" background-color="#3060a0ff">
    <view class="CViewContainer" sub-controller="Panel" origin="0, 0" size="200, 120" transparent="true">
      <view class="CTextButton" control-tag="Generate" title="Generate" origin="10, 10" size="80, 30"
            gradient="Button" gradient-highlighted="Pressed" font="~ NormalFont"/>
      <view class="LinkTextButton" title="Link" origin="110, 10" size="80, 30"/>
      <view class="COptionMenu" control-tag="Key" origin="10, 60" size="80, 20" font-color="#ffffff"/>
      <view class="CTextLabel" origin="110, 60" size="80, 20" back-color="#ff0000" style-no-frame="true"/>
    </view>
  </template>
</vstgui-ui-description>)";

/** As the plug-in's editor: counts the timer messages it recognises by identity, and notes the
    thread they arrive on. */
class TestEditor : public VST3Editor
{
public:
	using VST3Editor::VST3Editor;
	CMessageResult notify (CBaseObject* sender, IdStringPtr message) override
	{
		if (message == CVSTGUITimer::kMsgTimer)
		{
			++ticks;
			if (GetCurrentThreadId () != uiThread)
				++ticksOnOtherThreads;
		}
		return VST3Editor::notify (sender, message);
	}
	Steinberg::uint32 PLUGIN_API addRef () override { return Steinberg::FObject::addRef (); }
	Steinberg::uint32 PLUGIN_API release () override { return Steinberg::FObject::release (); }
	int ticks {0};
	int ticksOnOtherThreads {0};
	const DWORD uiThread {GetCurrentThreadId ()};
};

CColor windowPixel (HWND window, int x, int y)
{
	HDC dc = GetDC (window);
	const COLORREF c = GetPixel (dc, x, y);
	ReleaseDC (window, dc);
	return CColor (GetRValue (c), GetGValue (c), GetBValue (c));
}

/** What the window shows, as a PNG. */
bool saveWindow (HWND window, const std::string& path)
{
	RECT r;
	GetClientRect (window, &r);
	auto image = Win32::PixelImage::createDIBSection (r.right, r.bottom);
	if (!image)
		return false;
	HDC dc = GetDC (window);
	HDC memory = CreateCompatibleDC (dc);
	HGDIOBJ old = SelectObject (memory, static_cast<HBITMAP> (image->getDIBSection ()));
	BitBlt (memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
	SelectObject (memory, old);
	DeleteDC (memory);
	ReleaseDC (window, dc);
	// GDI leaves alpha alone: the window is opaque.
	for (int i = 0; i < r.right * r.bottom; ++i)
		image->getPixels ()[i] |= 0xff000000u;
	return image->savePNG (path);
}

size_t threadsOfThisProcess ()
{
	HANDLE snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
	if (snapshot == INVALID_HANDLE_VALUE)
		return 0;
	size_t count = 0;
	THREADENTRY32 entry {};
	entry.dwSize = sizeof (entry);
	for (BOOL ok = Thread32First (snapshot, &entry); ok; ok = Thread32Next (snapshot, &entry))
		count += entry.th32OwnerProcessID == GetCurrentProcessId ();
	CloseHandle (snapshot);
	return count;
}

void postClick (HWND window, int x, int y)
{
	PostMessageW (window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM (x, y));
	PostMessageW (window, WM_LBUTTONUP, 0, MAKELPARAM (x, y));
}

class Win32Editor : public testing::Test
{
protected:
	void SetUp () override
	{
		ASSERT_NE (host.get (), nullptr) << "no window: Wine needs a display (DISPLAY, e.g. Xvfb)";
		resources.write ("editor.uidesc", kEditorDescription);
		controller = new RecordingController (log);
		editor = new TestEditor (controller, "view", "editor.uidesc");
		editor->setIdleRate (10);
	}
	void TearDown () override
	{
		if (editor)
			editor->release ();
		if (controller)
			controller->release ();
	}

	bool logHas (const std::string& entry) const
	{
		return std::find (log.begin (), log.end (), entry) != log.end ();
	}
	bool waitFor (const std::string& entry)
	{
		return runUntil ([&] { return logHas (entry); });
	}
	HWND attach ()
	{
		EXPECT_EQ (editor->attached (host.get (), Steinberg::kPlatformTypeHWND), Steinberg::kResultOk);
		auto children = host.children ();
		return children.size () == 1 ? children[0] : nullptr;
	}
	bool waitForPixel (HWND window, int x, int y, const CColor& expected)
	{
		return runUntil ([&] { return windowPixel (window, x, y) == expected; });
	}

	HostWindow host {200, 120};
	TempResources resources;
	Log log;
	DeletionRecorder frameDeletion {"frame", log};
	RecordingController* controller {nullptr};
	TestEditor* editor {nullptr};
};

TEST_F (Win32Editor, AChildWindowThatDrawsAndTakesInput)
{
	ASSERT_EQ (editor->isPlatformTypeSupported (Steinberg::kPlatformTypeHWND), Steinberg::kResultTrue);
	const size_t threadsBefore = threadsOfThisProcess ();

	const HWND child = attach ();
	ASSERT_NE (child, nullptr) << "one child window inside the host's";
	ASSERT_TRUE (waitForPixel (child, 150, 70, CColor (255, 0, 0))) << "the label";
	// Before any other expectation: a failing one starts a thread of GoogleTest's.
	EXPECT_EQ (threadsOfThisProcess (), threadsBefore) << "no thread of the editor's own";
	ASSERT_EQ (log.back (), "editorAttached") << "after the views were built";
	EXPECT_EQ (GetParent (child), host.get ());
	EXPECT_TRUE (GetWindowLongPtrW (child, GWL_STYLE) & WS_CHILD);
	EXPECT_TRUE (IsWindowVisible (child));
	RECT client;
	ASSERT_TRUE (GetClientRect (child, &client));
	EXPECT_EQ (client.right, 200) << "the template's size";
	EXPECT_EQ (client.bottom, 120);
	EXPECT_EQ (reinterpret_cast<HINSTANCE> (GetClassLongPtrW (child, GCLP_HMODULE)), GetModuleHandleW (nullptr))
	    << "the class of the module that was entered";
	EXPECT_EQ (windowPixel (child, 195, 115), CColor (0x30, 0x60, 0xa0)) << "the background";

	// A view that changes is drawn at the next idle tick, which arrives on this thread.
	auto sub = controller->subControllers.at (0);
	auto label = sub->firstView<CTextLabel> ();
	auto menu = sub->firstView<COptionMenu> ();
	ASSERT_TRUE (label && menu);
	const int ticksBefore = editor->ticks;
	label->setBackColor (CColor (0, 255, 0));
	ASSERT_TRUE (waitForPixel (child, 150, 70, CColor (0, 255, 0)));
	EXPECT_GT (editor->ticks, ticksBefore);
	EXPECT_EQ (editor->ticksOnOtherThreads, 0);
	EXPECT_TRUE (saveWindow (child, TESSEL_SCREENSHOT_DIR "/win32-editor.png"));

	// What another window painted over it comes back at WM_PAINT, before any timer tick.
	{
		HDC dc = GetDC (child);
		RECT all {0, 0, 200, 120};
		FillRect (dc, &all, static_cast<HBRUSH> (GetStockObject (WHITE_BRUSH)));
		ReleaseDC (child, dc);
	}
	const int ticks = editor->ticks;
	InvalidateRect (child, nullptr, FALSE);
	UpdateWindow (child);
	EXPECT_EQ (windowPixel (child, 150, 70), CColor (0, 255, 0));
	EXPECT_EQ (windowPixel (child, 195, 115), CColor (0x30, 0x60, 0xa0));
	EXPECT_EQ (editor->ticks, ticks);

	// Menu entries, as the plug-in's controller adds them when it registers the menu.
	for (auto key : {"C", "C#", "D"})
		menu->addEntry (key, -1, CMenuItem::kNoFlags);
	menu->setValue (0.f);

	// The real cursor over the link and off the window: entered, and left through
	// TrackMouseEvent. Before any posted move: once Wine's TrackMouseEvent has started from a
	// posted WM_MOUSEMOVE while the cursor was elsewhere, it never reports the leave.
	log.clear ();
	ASSERT_TRUE (SetCursorPos (150, 25));
	ASSERT_TRUE (waitFor ("link entered"));
	ASSERT_TRUE (SetCursorPos (150, 300));
	ASSERT_TRUE (waitFor ("link exited"));

	// A real click, through SendInput at the cursor.
	log.clear ();
	ASSERT_TRUE (SetCursorPos (50, 25));
	INPUT clicks[2] {};
	clicks[0].type = clicks[1].type = INPUT_MOUSE;
	clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
	clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
	ASSERT_EQ (SendInput (2, clicks, sizeof (INPUT)), 2u);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.valueChanged 1000 1",
	                      "Panel.valueChanged 1000 0", "Panel.controlEndEdit 1000"}));
	SetCursorPos (150, 300);

	// A click on the button, through the message queue.
	log.clear ();
	postClick (child, 50, 25);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.valueChanged 1000 1",
	                      "Panel.valueChanged 1000 0", "Panel.controlEndEdit 1000"}));

	// Pressed, then released outside the button: the edit ends all the same.
	log.clear ();
	PostMessageW (child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM (50, 25));
	PostMessageW (child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM (100, 100));
	PostMessageW (child, WM_LBUTTONUP, 0, MAKELPARAM (100, 100));
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.controlEndEdit 1000"}));

	// The option menu: a click opens the list, a click on an entry chooses it.
	log.clear ();
	postClick (child, 50, 70);
	ASSERT_TRUE (runUntil ([&] { return editor->getFrame ()->getModalView () != nullptr; }));
	const CRect list = editor->getFrame ()->getModalView ()->getViewSize ();
	const int entry = static_cast<int> ((list.getHeight () - 2) / 3);
	postClick (child, static_cast<int> (list.left) + 10, static_cast<int> (list.top) + 1 + entry * 2 + entry / 2);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1005"));
	EXPECT_EQ (menu->getCurrentIndex (), 2);
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1005", "Panel.valueChanged 1005 2", "Panel.controlEndEdit 1005"}));

	// Removed: the window goes, and with it the timers.
	log.clear ();
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	EXPECT_FALSE (IsWindow (child));
	EXPECT_TRUE (host.children ().empty ());
	EXPECT_EQ (log, (Log {"Panel deleted", "editorRemoved"}));
	const int ticksAtRemoval = editor->ticks;
	runFor (100ms);
	EXPECT_EQ (editor->ticks, ticksAtRemoval) << "the idle timer stopped";

	// Attached again, it works again; released, the controller hears of it.
	const HWND again = attach ();
	ASSERT_NE (again, nullptr);
	ASSERT_TRUE (waitForPixel (again, 150, 70, CColor (255, 0, 0))) << "fresh views";
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	editor->release ();
	editor = nullptr;
	EXPECT_EQ (log.back (), "editorDestroyed");
}

TEST_F (Win32Editor, ReleasedWithoutRemovalClosesItsWindow)
{
	const HWND child = attach ();
	ASSERT_NE (child, nullptr);
	editor->release ();
	editor = nullptr;
	EXPECT_FALSE (IsWindow (child));
	EXPECT_EQ (log.back (), "editorDestroyed");
	runFor (50ms); // nothing is left to tick
}

TEST_F (Win32Editor, HostThatDestroysItsWindowFirst)
{
	const HWND child = attach ();
	ASSERT_NE (child, nullptr);
	ASSERT_TRUE (waitForPixel (child, 150, 70, CColor (255, 0, 0)));
	DestroyWindow (host.get ());
	EXPECT_FALSE (IsWindow (child));
	const int ticks = editor->ticks;
	runFor (50ms);
	EXPECT_EQ (editor->ticks, ticks) << "the timers went with the window";
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	EXPECT_EQ (log.back (), "editorRemoved");
}

TEST_F (Win32Editor, NoWindowForAParentThatIsNone)
{
	EXPECT_EQ (editor->attached (reinterpret_cast<void*> (0x1234), Steinberg::kPlatformTypeHWND),
	           Steinberg::kResultFalse);
	EXPECT_EQ (editor->getFrame (), nullptr);
	EXPECT_FALSE (logHas ("editorAttached"));
	EXPECT_EQ (editor->removed (), Steinberg::kResultFalse) << "nothing to remove";
}

// A host that removes the editor from inside the editor's own click (here when the controller
// hears the end of an edit): the click is handled to its end on a frame that is still there,
// which goes once the window's message has been handled.
TEST_F (Win32Editor, RemovedFromInsideItsOwnClick)
{
	for (const int tag : {1000, 1005})
	{
		SCOPED_TRACE (tag);
		log.clear ();
		const HWND child = attach ();
		ASSERT_NE (child, nullptr);
		editor->getFrame ()->registerViewListener (&frameDeletion);
		auto sub = controller->subControllers.back ();
		sub->afterEndEdit = [this] {
			log.push_back (editor->removed () == Steinberg::kResultOk ? "removed" : "not removed");
		};
		if (tag == 1000)
		{
			postClick (child, 50, 25);
		}
		else
		{
			COptionMenu* menu = sub->keyMenu ();
			ASSERT_NE (menu, nullptr);
			postClick (child, 50, 70);
			ASSERT_TRUE (runUntil ([&] { return editor->getFrame ()->getModalView () != nullptr; }));
			const CRect list = editor->getFrame ()->getModalView ()->getViewSize ();
			postClick (child, static_cast<int> (list.left) + 10, static_cast<int> (list.bottom) - 4);
		}
		ASSERT_TRUE (waitFor ("frame deleted"));
		// The sub-controller goes with its views, which the click may still hold.
		Log after = logAfter (log, "Panel.controlEndEdit " + std::to_string (tag));
		after.erase (std::remove (after.begin (), after.end (), "Panel deleted"), after.end ());
		EXPECT_EQ (after, (Log {"editorRemoved", "removed", "frame deleted"}));
		EXPECT_TRUE (logHas ("Panel deleted"));
		EXPECT_FALSE (IsWindow (child));
		EXPECT_TRUE (host.children ().empty ());
	}
}

// Another window takes the mouse mid-press (the host's, here): the press ends as the button's
// cancel ends it, with no value sent, and the release that comes later does nothing more.
TEST_F (Win32Editor, ALostCaptureEndsThePress)
{
	const HWND child = attach ();
	ASSERT_NE (child, nullptr);
	auto button = controller->subControllers.at (0)->firstView<CTextButton> ();
	ASSERT_NE (button, nullptr);
	log.clear ();
	PostMessageW (child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM (50, 25));
	ASSERT_TRUE (waitFor ("Panel.controlBeginEdit 1000"));
	ASSERT_EQ (GetCapture (), child);
	EXPECT_EQ (button->getValue (), 1.f) << "shown pressed";

	SetCapture (host.get ());
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.controlEndEdit 1000"}));
	EXPECT_EQ (button->getValue (), 0.f);
	ReleaseCapture ();

	// The stray release, then a whole click: messages are handled in order.
	log.clear ();
	PostMessageW (child, WM_LBUTTONUP, 0, MAKELPARAM (50, 25));
	postClick (child, 50, 25);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.valueChanged 1000 1",
	                      "Panel.valueChanged 1000 0", "Panel.controlEndEdit 1000"}));
	EXPECT_NE (GetCapture (), child) << "given back at the release";
}

// A host that removes the editor when it hears the end of an edit that a lost capture ended.
TEST_F (Win32Editor, RemovedFromInsideTheCancelOfItsPress)
{
	const HWND child = attach ();
	ASSERT_NE (child, nullptr);
	editor->getFrame ()->registerViewListener (&frameDeletion);
	controller->subControllers.back ()->afterEndEdit = [this] {
		log.push_back (editor->removed () == Steinberg::kResultOk ? "removed" : "not removed");
	};
	PostMessageW (child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM (50, 25));
	ASSERT_TRUE (waitFor ("Panel.controlBeginEdit 1000"));

	SetCapture (host.get ());
	ReleaseCapture ();
	ASSERT_TRUE (waitFor ("frame deleted"));
	Log after = logAfter (log, "Panel.controlEndEdit 1000");
	after.erase (std::remove (after.begin (), after.end (), "Panel deleted"), after.end ());
	EXPECT_EQ (after, (Log {"editorRemoved", "removed", "frame deleted"}));
	EXPECT_FALSE (IsWindow (child));
	EXPECT_TRUE (host.children ().empty ());
}

// A press on an entry of an open list, ended by a lost capture: the list stays open, and the
// release that comes later chooses nothing.
TEST_F (Win32Editor, TheReleaseOfACancelledPressChoosesNoEntry)
{
	const HWND child = attach ();
	ASSERT_NE (child, nullptr);
	COptionMenu* menu = controller->subControllers.at (0)->keyMenu ();
	ASSERT_NE (menu, nullptr);
	const int32_t chosen = menu->getCurrentIndex ();
	postClick (child, 50, 70);
	ASSERT_TRUE (runUntil ([&] { return editor->getFrame ()->getModalView () != nullptr; }));
	const CRect list = editor->getFrame ()->getModalView ()->getViewSize ();
	const LPARAM entry = MAKELPARAM (static_cast<int> (list.left) + 10, static_cast<int> (list.bottom) - 4);
	log.clear ();
	PostMessageW (child, WM_LBUTTONDOWN, MK_LBUTTON, entry);
	ASSERT_TRUE (runUntil ([&] { return GetCapture () == child; }));
	SetCapture (host.get ());
	ReleaseCapture ();
	ASSERT_NE (editor->getFrame ()->getModalView (), nullptr);

	// The stray release, then a press outside the list, which closes it: messages are handled
	// in order.
	PostMessageW (child, WM_LBUTTONUP, 0, entry);
	postClick (child, 190, 110);
	ASSERT_TRUE (runUntil ([&] { return editor->getFrame ()->getModalView () == nullptr; }));
	EXPECT_FALSE (logHas ("Panel.controlEndEdit 1005"));
	EXPECT_EQ (menu->getCurrentIndex (), chosen);
}

// The window class belongs to the module: registered by the first entry call, unregistered by
// the last exit call. The test environment has entered the module once.
TEST_F (Win32Editor, WindowClassLivesFromTheFirstEntryToTheLastExit)
{
	const HWND child = attach ();
	ASSERT_NE (child, nullptr);
	wchar_t className[256] = {};
	ASSERT_GT (GetClassNameW (child, className, 256), 0);
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);

	const HINSTANCE instance = GetModuleHandleW (nullptr);
	WNDCLASSEXW info {};
	info.cbSize = sizeof (info);
	EXPECT_TRUE (GetClassInfoExW (instance, className, &info));
	ASSERT_TRUE (Steinberg::enterModule (instance, std::string ()));
	ASSERT_TRUE (Steinberg::exitModule ());
	EXPECT_TRUE (GetClassInfoExW (instance, className, &info)) << "a nested exit leaves it";

	ASSERT_TRUE (Steinberg::exitModule ());
	EXPECT_FALSE (GetClassInfoExW (instance, className, &info)) << "the last exit unregisters it";
	EXPECT_EQ (editor->attached (host.get (), Steinberg::kPlatformTypeHWND), Steinberg::kResultFalse);
	EXPECT_TRUE (host.children ().empty ()) << "no window without the module";
	EXPECT_EQ (editor->removed (), Steinberg::kResultFalse);

	// Entered again (GDI+ started again too), it draws again.
	ASSERT_TRUE (Steinberg::enterModule (instance, std::string ()));
	const HWND again = attach ();
	ASSERT_NE (again, nullptr);
	EXPECT_TRUE (waitForPixel (again, 150, 70, CColor (255, 0, 0)));
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
}

std::vector<HWND> topLevelWindowsOfThisProcess ()
{
	std::vector<HWND> windows;
	EnumWindows (
	    [] (HWND hwnd, LPARAM list) {
		    DWORD process = 0;
		    GetWindowThreadProcessId (hwnd, &process);
		    if (process == GetCurrentProcessId ())
			    reinterpret_cast<std::vector<HWND>*> (list)->push_back (hwnd);
		    return TRUE;
	    },
	    reinterpret_cast<LPARAM> (&windows));
	return windows;
}

// A host may enter and leave the module on threads of its choosing that pump no messages (a
// scanner's, a console host's), twice over: the editor draws on the UI thread all the same, and
// after each last exit no window that the entry made is left, on the entering thread or any.
TEST_F (Win32Editor, EnteredAndLeftOnThreadsThatPumpNoMessages)
{
	const HINSTANCE instance = GetModuleHandleW (nullptr);
	ASSERT_TRUE (Steinberg::exitModule ()) << "the test environment's entry";
	for (int cycle = 0; cycle < 2; ++cycle)
	{
		SCOPED_TRACE (cycle);
		const auto before = topLevelWindowsOfThisProcess ();
		// The entering thread stays until the end of the cycle, and never pumps.
		HANDLE release = CreateEventW (nullptr, TRUE, FALSE, nullptr);
		HANDLE entered = CreateEventW (nullptr, TRUE, FALSE, nullptr);
		bool enteredOk = false;
		std::thread enterer ([&] {
			enteredOk = Steinberg::enterModule (instance, std::string ());
			SetEvent (entered);
			WaitForSingleObject (release, INFINITE);
		});
		WaitForSingleObject (entered, INFINITE);
		EXPECT_TRUE (enteredOk);

		const HWND child = attach ();
		EXPECT_TRUE (child && waitForPixel (child, 150, 70, CColor (255, 0, 0))) << "drawn";
		EXPECT_EQ (editor->removed (), Steinberg::kResultOk);

		bool exitedOk = false;
		std::thread ([&] { exitedOk = Steinberg::exitModule (); }).join ();
		EXPECT_TRUE (exitedOk);
		std::vector<HWND> left;
		for (HWND w : topLevelWindowsOfThisProcess ())
		{
			if (std::find (before.begin (), before.end (), w) == before.end ())
				left.push_back (w);
		}
		EXPECT_TRUE (left.empty ()) << left.size () << " windows outlive the module";

		SetEvent (release);
		enterer.join ();
		CloseHandle (release);
		CloseHandle (entered);
	}
	ASSERT_TRUE (Steinberg::enterModule (instance, std::string ())) << "for the test environment";
}

} // namespace
