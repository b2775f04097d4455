// The editor as a Linux host sees it: attached to a real X11 window on a private Xvfb server,
// driven through IPlugView, its timers and X events run by the host's run loop, and clicked with
// real X input.
#include "recorders.h"
#include "testhelpers.h"

#include "x11host/hostwindow.h"
#include "x11host/plugframe.h"
#include "x11host/runloop.h"
#include "x11host/xinput.h"
#include "x11host/xvfb.h"

#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/platform/linux/x11errortrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <X11/Xlib.h>

using namespace VSTGUI;
using namespace TestHelpers;
using namespace std::chrono_literals;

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

/** As the plug-in's editor: counts the timer messages it recognises by identity. */
class TestEditor : public VST3Editor
{
public:
	using VST3Editor::VST3Editor;
	CMessageResult notify (CBaseObject* sender, IdStringPtr message) override
	{
		if (message == CVSTGUITimer::kMsgTimer)
			++ticks;
		return VST3Editor::notify (sender, message);
	}
	Steinberg::uint32 PLUGIN_API addRef () override { return Steinberg::FObject::addRef (); }
	Steinberg::uint32 PLUGIN_API release () override { return Steinberg::FObject::release (); }
	/** A tick of the idle timer now, as a run loop delivers it that fires its timers before it
	    reads the X connection. */
	void tick () { notify (timer, CVSTGUITimer::kMsgTimer); }
	int ticks {0};
};

/** The host's own Xlib error handler, installed for the test's lifetime: it writes down what it
    is given and returns, where Xlib's default would end the process. */
class HostErrorHandler
{
public:
	HostErrorHandler ()
	{
		errors ().clear ();
		previous = XSetErrorHandler (record);
	}
	~HostErrorHandler () { XSetErrorHandler (previous); }
	static std::vector<XErrorEvent>& errors ()
	{
		static std::vector<XErrorEvent> seen;
		return seen;
	}

private:
	static int record (Display*, XErrorEvent* event)
	{
		errors ().push_back (*event);
		return 0;
	}
	int (*previous) (Display*, XErrorEvent*) {nullptr};
};

class X11Editor : public testing::Test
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
	void SetUp () override
	{
		host = std::make_unique<X11Host::HostWindow> (200, 120);
		ASSERT_TRUE (host->isOpen ());
		resources.write ("editor.uidesc", kEditorDescription);
		runLoop = new X11Host::RunLoop;
		plugFrame = new X11Host::PlugFrame (runLoop);
		controller = new RecordingController (log);
		editor = new TestEditor (controller, "view", "editor.uidesc");
		editor->setIdleRate (10);
	}
	void TearDown () override
	{
		if (editor)
			editor->release ();
		controller->release ();
		plugFrame->release ();
		runLoop->release ();
	}

	bool logHas (const std::string& entry) const
	{
		return std::find (log.begin (), log.end (), entry) != log.end ();
	}
	bool waitFor (const std::string& entry)
	{
		return runLoop->runUntil ([&] { return logHas (entry); }, 10s);
	}
	unsigned long attach ()
	{
		EXPECT_EQ (editor->setFrame (plugFrame), Steinberg::kResultTrue);
		EXPECT_EQ (editor->attached (host->getParentHandle (), Steinberg::kPlatformTypeX11EmbedWindowID),
		           Steinberg::kResultOk);
		host->sync ();
		auto children = host->getChildren ();
		return children.size () == 1 ? children[0] : 0;
	}
	bool waitForPixel (unsigned long window, int x, int y, X11Host::Rgb expected)
	{
		return runLoop->runUntil ([&] { return host->getPixel (window, x, y) == expected; }, 10s);
	}

	static X11Host::Xvfb* xvfb;
	std::unique_ptr<X11Host::HostWindow> host;
	TempResources resources;
	X11Host::RunLoop* runLoop {nullptr};
	X11Host::PlugFrame* plugFrame {nullptr};
	Log log;
	DeletionRecorder frameDeletion {"frame", log};
	RecordingController* controller {nullptr};
	TestEditor* editor {nullptr};
};
X11Host::Xvfb* X11Editor::xvfb = nullptr;

TEST_F (X11Editor, EmbedsDrawsAndTakesRealClicks)
{
	ASSERT_EQ (editor->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
	Steinberg::ViewRect size;
	ASSERT_EQ (editor->getSize (&size), Steinberg::kResultTrue);
	EXPECT_EQ (size.getWidth (), 200);
	EXPECT_EQ (size.getHeight (), 120);

	const unsigned long child = attach ();
	ASSERT_NE (child, 0u) << "one child window inside the host's";
	ASSERT_EQ (log.back (), "editorAttached") << "after the views were built";
	EXPECT_TRUE (logHas ("delegate.createSubController Panel"));

	// XEmbed: version 0, "mapped" flag clear; mapped by the editor itself.
	std::string type;
	EXPECT_EQ (host->getCardinalProperty (child, "_XEMBED_INFO", &type), (std::vector<long> {0, 0}));
	EXPECT_EQ (type, "_XEMBED_INFO");
	EXPECT_TRUE (host->isViewable (child));
	EXPECT_EQ (runLoop->getNbEventHandlers (), 1u) << "the X connection";
	EXPECT_GE (runLoop->getNbTimers (), 1u);

	// Drawn through cairo at the idle timer.
	ASSERT_TRUE (waitForPixel (child, 150, 70, X11Host::Rgb {255, 0, 0})) << "the label";
	EXPECT_EQ (host->getPixel (child, 195, 115), (X11Host::Rgb {0x30, 0x60, 0xa0})) << "the background";
	EXPECT_GT (editor->ticks, 0);
	EXPECT_TRUE (host->savePNG (child, TESSEL_SCREENSHOT_DIR "/x11-editor.png"));

	// Menu entries, as the plug-in's controller adds them when it registers the menu.
	auto sub = controller->subControllers.at (0);
	COptionMenu* menu = sub->keyMenu ();
	ASSERT_NE (menu, nullptr);
	menu->setValue (0.f);

	X11Host::XInput input (host->getDisplay ());
	ASSERT_TRUE (input.isAvailable ());

	// A click on the button.
	log.clear ();
	input.click (host->getWindow (), 50, 25);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.valueChanged 1000 1",
	                      "Panel.valueChanged 1000 0", "Panel.controlEndEdit 1000"}));

	// Pressed, then released outside the button: the edit ends all the same.
	log.clear ();
	input.moveTo (host->getWindow (), 50, 25);
	input.press ();
	input.moveTo (host->getWindow (), 100, 100);
	input.release ();
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.controlEndEdit 1000"}));

	// The mouse over the link and off it again.
	log.clear ();
	input.moveTo (host->getWindow (), 150, 25);
	ASSERT_TRUE (waitFor ("link entered"));
	input.moveTo (host->getWindow (), 150, 100);
	ASSERT_TRUE (waitFor ("link exited"));

	// The option menu: a click opens the list, a click on an entry chooses it.
	log.clear ();
	input.click (host->getWindow (), 50, 70);
	ASSERT_TRUE (runLoop->runUntil ([&] { return editor->getFrame ()->getModalView () != nullptr; }, 10s));
	const CRect list = editor->getFrame ()->getModalView ()->getViewSize ();
	const int entry = static_cast<int> ((list.getHeight () - 2) / 3);
	input.click (host->getWindow (), static_cast<int> (list.left) + 10,
	             static_cast<int> (list.top) + 1 + entry * 2 + entry / 2);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1005"));
	EXPECT_EQ (menu->getCurrentIndex (), 2);
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1005", "Panel.valueChanged 1005 2", "Panel.controlEndEdit 1005"}));

	// Removed: the window goes, and nothing stays registered with the host's run loop.
	log.clear ();
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	host->sync ();
	EXPECT_TRUE (host->getChildren ().empty ());
	EXPECT_EQ (runLoop->getNbEventHandlers (), 0u);
	EXPECT_EQ (runLoop->getNbTimers (), 0u);
	EXPECT_EQ (log, (Log {"Panel deleted", "editorRemoved"}));
	const int ticks = editor->ticks;
	runLoop->runFor (50ms);
	EXPECT_EQ (editor->ticks, ticks) << "the idle timer stopped";

	// Attached again, it works again; released, the controller hears of it.
	const unsigned long again = attach ();
	ASSERT_NE (again, 0u);
	ASSERT_TRUE (waitForPixel (again, 150, 70, X11Host::Rgb {255, 0, 0}));
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	editor->release ();
	editor = nullptr;
	EXPECT_EQ (log.back (), "editorDestroyed");
}

// The host hides its window mid-press: the server ends the press's grab and the release goes
// elsewhere. The press ends as the button's cancel ends it, with no value sent, and a click after
// the window is shown again is an ordinary click.
TEST_F (X11Editor, APressWhoseGrabEndsEndsWithIt)
{
	ASSERT_NE (attach (), 0u);
	ASSERT_TRUE (waitForPixel (host->getChildren ().at (0), 150, 70, X11Host::Rgb {255, 0, 0}));
	X11Host::XInput input (host->getDisplay ());
	ASSERT_TRUE (input.isAvailable ());
	log.clear ();
	input.moveTo (host->getWindow (), 50, 25);
	input.press ();
	ASSERT_TRUE (waitFor ("Panel.controlBeginEdit 1000"));

	XUnmapWindow (host->getDisplay (), host->getWindow ());
	host->sync ();
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.controlEndEdit 1000"}));
	input.release ();

	XMapWindow (host->getDisplay (), host->getWindow ());
	host->sync ();
	ASSERT_TRUE (runLoop->runUntil ([&] { return host->isViewable (host->getChildren ().at (0)); }, 10s));
	log.clear ();
	input.click (host->getWindow (), 50, 25);
	ASSERT_TRUE (waitFor ("Panel.controlEndEdit 1000"));
	EXPECT_EQ (log, (Log {"Panel.controlBeginEdit 1000", "Panel.valueChanged 1000 1",
	                      "Panel.valueChanged 1000 0", "Panel.controlEndEdit 1000"}));
}

// A host that removes the editor when it hears the end of an edit that the press's cancel ended:
// what the window still has to report of the mouse goes nowhere.
TEST_F (X11Editor, RemovedFromInsideTheCancelOfItsPress)
{
	ASSERT_NE (attach (), 0u);
	editor->getFrame ()->registerViewListener (&frameDeletion);
	controller->subControllers.back ()->afterEndEdit = [this] {
		log.push_back (editor->removed () == Steinberg::kResultOk ? "removed" : "not removed");
	};
	X11Host::XInput input (host->getDisplay ());
	ASSERT_TRUE (input.isAvailable ());
	input.moveTo (host->getWindow (), 50, 25);
	input.press ();
	ASSERT_TRUE (waitFor ("Panel.controlBeginEdit 1000"));

	XUnmapWindow (host->getDisplay (), host->getWindow ());
	host->sync ();
	ASSERT_TRUE (waitFor ("frame deleted"));
	input.release ();
	Log after = logAfter (log, "Panel.controlEndEdit 1000");
	after.erase (std::remove (after.begin (), after.end (), "Panel deleted"), after.end ());
	EXPECT_EQ (after, (Log {"editorRemoved", "removed", "frame deleted"}));
	host->sync ();
	EXPECT_TRUE (host->getChildren ().empty ());
	EXPECT_EQ (runLoop->getNbEventHandlers (), 0u);
	EXPECT_EQ (runLoop->getNbTimers (), 0u);
}

// An editor that cannot open answers so, and the host can offer something else: no window, no
// run-loop registration, and the controller hears of no attachment or removal.
TEST_F (X11Editor, AnEditorThatCannotOpenRefusesToBeAttached)
{
	resources.write ("broken.uidesc", "<vstgui-ui-description><template name=\"view\">");
	struct Case
	{
		const char* name;
		const char* file;
		bool hostHasRunLoop;
	};
	for (const Case& c : {Case {"broken description", "broken.uidesc", true},
	                      Case {"host without run loop", "editor.uidesc", false}})
	{
		SCOPED_TRACE (c.name);
		log.clear ();
		auto candidate = new TestEditor (controller, "view", c.file);
		auto frame = new X11Host::PlugFrame (c.hostHasRunLoop ? runLoop : nullptr);
		EXPECT_EQ (candidate->setFrame (frame), Steinberg::kResultTrue);
		EXPECT_EQ (candidate->attached (host->getParentHandle (), Steinberg::kPlatformTypeX11EmbedWindowID),
		           Steinberg::kResultFalse);
		host->sync ();
		EXPECT_TRUE (host->getChildren ().empty ());
		EXPECT_EQ (runLoop->getNbEventHandlers (), 0u);
		EXPECT_EQ (runLoop->getNbTimers (), 0u);
		EXPECT_EQ (candidate->getFrame (), nullptr);
		EXPECT_EQ (candidate->removed (), Steinberg::kResultFalse) << "nothing to remove";
		candidate->setFrame (nullptr);
		candidate->release ();
		frame->release ();
		EXPECT_FALSE (logHas ("editorAttached"));
		EXPECT_FALSE (logHas ("editorRemoved"));
		EXPECT_EQ (log.back (), "editorDestroyed");
	}
}

// A host that removes the editor from inside the editor's own click (here when the controller
// hears the end of an edit): the click is handled to its end on a frame that is still there,
// which goes once the event has been handled.
TEST_F (X11Editor, RemovedFromInsideItsOwnClick)
{
	X11Host::XInput input (host->getDisplay ());
	ASSERT_TRUE (input.isAvailable ());
	for (const int tag : {1000, 1005})
	{
		SCOPED_TRACE (tag);
		log.clear ();
		ASSERT_NE (attach (), 0u);
		editor->getFrame ()->registerViewListener (&frameDeletion);
		auto sub = controller->subControllers.back ();
		sub->afterEndEdit = [this] {
			log.push_back (editor->removed () == Steinberg::kResultOk ? "removed" : "not removed");
		};
		if (tag == 1000)
		{
			input.click (host->getWindow (), 50, 25);
		}
		else
		{
			COptionMenu* menu = sub->keyMenu ();
			ASSERT_NE (menu, nullptr);
			input.click (host->getWindow (), 50, 70);
			ASSERT_TRUE (runLoop->runUntil ([&] { return editor->getFrame ()->getModalView () != nullptr; }, 10s));
			const CRect list = editor->getFrame ()->getModalView ()->getViewSize ();
			input.click (host->getWindow (), static_cast<int> (list.left) + 10, static_cast<int> (list.bottom) - 4);
		}
		ASSERT_TRUE (waitFor ("frame deleted"));
		// The sub-controller goes with its views, which the click may still hold.
		Log after = logAfter (log, "Panel.controlEndEdit " + std::to_string (tag));
		after.erase (std::remove (after.begin (), after.end (), "Panel deleted"), after.end ());
		EXPECT_EQ (after, (Log {"editorRemoved", "removed", "frame deleted"}));
		EXPECT_TRUE (logHas ("Panel deleted"));
		host->sync ();
		EXPECT_TRUE (host->getChildren ().empty ());
		EXPECT_EQ (runLoop->getNbEventHandlers (), 0u);
		EXPECT_EQ (runLoop->getNbTimers (), 0u);
	}
}

TEST_F (X11Editor, ReleasedWithoutRemovalClosesItsWindow)
{
	ASSERT_NE (attach (), 0u);
	editor->release ();
	editor = nullptr;
	host->sync ();
	EXPECT_TRUE (host->getChildren ().empty ());
	EXPECT_EQ (runLoop->getNbEventHandlers (), 0u);
	EXPECT_EQ (runLoop->getNbTimers (), 0u);
	EXPECT_EQ (log.back (), "editorDestroyed");
}

/** A connection of the editor's own, and a window that is gone: any request on it fails. */
class X11ErrorTrap : public X11Editor
{
protected:
	X11ErrorTrap ()
	{
		if (own)
		{
			gone = XCreateSimpleWindow (own, DefaultRootWindow (own), 0, 0, 1, 1, 0, 0, 0);
			XDestroyWindow (own, gone);
			XSync (own, False);
		}
	}
	~X11ErrorTrap () override
	{
		if (own)
			XCloseDisplay (own);
	}

	Display* own {XOpenDisplay (nullptr)};
	Window gone {0};
};

// The trap around the editor's own connection keeps that connection's errors; the host's
// connection meets its errors in its own handler, also while a trap is open, and once the last
// trap has closed the host's handler is the one in place again.
TEST_F (X11ErrorTrap, KeepsOnlyItsOwnConnectionsErrors)
{
	HostErrorHandler hostHandler;
	const auto& errors = HostErrorHandler::errors ();
	ASSERT_NE (own, nullptr);
	{
		X11::ErrorTrap trap (own);
		XMapWindow (own, gone);
		EXPECT_TRUE (trap.failed ());
		{
			X11::ErrorTrap nested (own);
			EXPECT_FALSE (nested.failed ());
			XMapWindow (host->getDisplay (), gone);
			host->sync ();
		}
		ASSERT_EQ (errors.size (), 1u);
		EXPECT_EQ (errors[0].display, host->getDisplay ());
	}
	XMapWindow (own, gone);
	XSync (own, False);
	ASSERT_EQ (errors.size (), 2u) << "no trap open: the host's handler has it";
	EXPECT_EQ (errors[1].display, own);
}

// Another component of the host swaps its own handler in while a trap is open and puts back the
// one it saved (the trap's) after the last trap has closed. The next trap must not take its own
// handler for the one it replaced: the host's error then reaches the host's handler once, and
// the handler does not call itself.
namespace OtherComponent {
int (*saved) (Display*, XErrorEvent*) {nullptr};
int handler (Display* d, XErrorEvent* event) { return saved ? saved (d, event) : 0; }
} // namespace OtherComponent

TEST_F (X11ErrorTrap, PutBackByAnotherComponentPassesTheHostsErrorsOnOnce)
{
	HostErrorHandler hostHandler;
	const auto& errors = HostErrorHandler::errors ();
	ASSERT_NE (own, nullptr);
	{
		X11::ErrorTrap trap (own);
		OtherComponent::saved = XSetErrorHandler (OtherComponent::handler);
	}
	XSetErrorHandler (OtherComponent::saved);
	{
		X11::ErrorTrap trap (own);
		XMapWindow (host->getDisplay (), gone);
		host->sync ();
		XMapWindow (own, gone);
		EXPECT_TRUE (trap.failed ());
	}
	ASSERT_EQ (errors.size (), 1u);
	EXPECT_EQ (errors[0].display, host->getDisplay ());
}

// A host that destroys its window, and the editor's with it, before it removes the editor, then
// resizes the editor or lets its idle timer draw before the editor has read of the destruction:
// no error of the editor's requests ends the host or reaches the host's handler, and the host's
// own errors still reach it.
enum class AfterHostWindowGone
{
	Resize,
	Draw,
};

void PrintTo (AfterHostWindowGone after, std::ostream* os)
{
	*os << (after == AfterHostWindowGone::Resize ? "Resize" : "Draw");
}

class X11EditorInAGoneWindow : public X11Editor, public testing::WithParamInterface<AfterHostWindowGone>
{
};

TEST_P (X11EditorInAGoneWindow, NoErrorReachesTheHost)
{
	ASSERT_NE (attach (), 0u);
	ASSERT_TRUE (waitForPixel (host->getChildren ().at (0), 150, 70, X11Host::Rgb {255, 0, 0}));
	HostErrorHandler hostHandler;
	const unsigned long gone = host->getWindow ();
	host->destroyWindow ();
	if (GetParam () == AfterHostWindowGone::Resize)
	{
		Steinberg::ViewRect r (0, 0, 300, 200);
		EXPECT_EQ (editor->onSize (&r), Steinberg::kResultTrue);
	}
	else
	{
		editor->getFrame ()->invalid ();
		editor->tick ();
	}
	// The server's answers reach the editor's connection, which reads them at its next events.
	const int ticks = editor->ticks;
	ASSERT_TRUE (runLoop->runUntil ([&] { return editor->ticks >= ticks + 5; }, 10s));
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	EXPECT_EQ (runLoop->getNbEventHandlers (), 0u);
	EXPECT_EQ (runLoop->getNbTimers (), 0u);
	for (const auto& e : HostErrorHandler::errors ())
		ADD_FAILURE () << "the host's handler got error " << int (e.error_code) << " of request "
		               << int (e.request_code);

	XMapWindow (host->getDisplay (), gone);
	host->sync ();
	ASSERT_EQ (HostErrorHandler::errors ().size (), 1u) << "the host's own error";
	EXPECT_EQ (HostErrorHandler::errors ()[0].display, host->getDisplay ());
	EXPECT_EQ (HostErrorHandler::errors ()[0].error_code, BadWindow);
}

INSTANTIATE_TEST_SUITE_P (, X11EditorInAGoneWindow,
                          testing::Values (AfterHostWindowGone::Resize, AfterHostWindowGone::Draw),
                          [] (const auto& info) { return testing::PrintToString (info.param); });

} // namespace
