// Mouse input on the controls, option-menu values, view listeners and ownership.
#include "testhelpers.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/iviewlistener.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace TestHelpers;
using Calls = std::vector<std::string>;

namespace {

// Each test gets a fresh 200x100 offscreen frame and a listener that records edit calls as
// strings.
struct Controls : testing::Test
{
	OffscreenFrame frame {200, 100};
	RecordingListener listener;
};

TEST_F (Controls, TextButtonClickInsideAndReleaseOutside)
{
	auto button = new CTextButton (CRect (10, 10, 60, 30), &listener, 1000, "Go");
	frame->addView (button);

	frame.click (20, 20);
	// A click on the default-style button is one edit that reports 1 on press and 0 on release.
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 1", "value 0", "end"}));
	EXPECT_EQ (button->getValue (), 0.f);

	// Pressed, dragged off and released outside: the edit still ends, with the value unchanged.
	listener.calls.clear ();
	frame.press (20, 20);
	EXPECT_EQ (button->getValue (), 1.f) << "pressed while the mouse is inside";
	// The true keeps the button held during the move; leaving the button's rect drops its value to
	// 0.
	frame.move (150, 80, true);
	EXPECT_EQ (button->getValue (), 0.f);
	frame.release (150, 80);
	// Only begin and end are heard, although the value rose to 1 and fell back to 0 during the
	// drag.
	EXPECT_EQ (listener.calls, (Calls {"begin", "end"}));

	// Two clicks are two edits.
	listener.calls.clear ();
	frame.click (20, 20);
	frame.click (20, 20);
	EXPECT_EQ (std::count (listener.calls.begin (), listener.calls.end (), "end"), 2);
}

TEST_F (Controls, OnOffButtonTogglesAndKickButtonKicks)
{
	// The on/off style flips the value once per click, so each edit carries a single value call.
	auto onOff = new CTextButton (CRect (10, 10, 60, 30), &listener, 1, "On", CTextButton::kOnOffStyle);
	auto kick = new CKickButton (CRect (100, 10, 140, 30), &listener, 2, nullptr);
	frame->addView (onOff);
	frame->addView (kick);

	frame.click (20, 20);
	EXPECT_EQ (onOff->getValue (), 1.f);
	frame.click (20, 20);
	EXPECT_EQ (onOff->getValue (), 0.f);
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 1", "end", "begin", "value 0", "end"}));

	listener.calls.clear ();
	frame.click (110, 20);
	// The kick button reports 1 on press and 0 on release, like the kick-style text button.
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 1", "value 0", "end"}));
	listener.calls.clear ();
	frame.press (110, 20);
	// Released away from it, the kick button reports only its return to 0.
	frame.move (190, 90, true);
	frame.release (190, 90);
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 0", "end"}));
}

TEST_F (Controls, InvisibleOrMouseDisabledViewsTakeNoClicks)
{
	auto panel = new CViewContainer (CRect (0, 0, 100, 50));
	auto button = new CTextButton (CRect (10, 10, 60, 30), &listener, 1, "Go");
	panel->addView (button);
	frame->addView (panel);

	// The click at 20,20 falls inside both the panel and the button, so only the shielding decides
	// the outcome.
	panel->setMouseEnabled (false);
	frame.click (20, 20);
	EXPECT_TRUE (listener.calls.empty ()) << "a disabled container shields its children";

	panel->setMouseEnabled (true);
	button->setVisible (false);
	frame.click (20, 20);
	EXPECT_TRUE (listener.calls.empty ());

	button->setVisible (true);
	frame.click (20, 20);
	// Four calls, begin, value 1, value 0 and end, as in a normal click.
	EXPECT_EQ (listener.calls.size (), 4u);
}

TEST_F (Controls, OptionMenuValuesOutOfRangeAreIgnored)
{
	auto menu = new COptionMenu (CRect (10, 10, 90, 30), &listener, 1005);
	frame->addView (menu);
	menu->setValue (0.f);
	EXPECT_EQ (menu->getCurrentIndex (), -1) << "an empty menu has nothing to choose";
	for (auto key : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"})
		menu->addEntry (key, -1, CMenuItem::kNoFlags);
	ASSERT_EQ (menu->getNbEntries (), 12);

	// Each case sets a value, then checks the index and value. In-range values take effect and
	// out-of-range ones leave the previous state. For example, 2.9 gives index 2 while keeping the
	// value 2.9, and -0.5 then changes neither. 12 is out of range because the twelve indices run
	// from 0 to 11.
	struct Case
	{
		float set;
		int32_t index;
		float value;
	} cases[] = {{3.f, 3, 3.f}, {-1.f, 3, 3.f}, {12.f, 3, 3.f}, {11.f, 11, 11.f},
	             {0.f, 0, 0.f}, {2.9f, 2, 2.9f}, {-0.5f, 2, 2.9f}, {100.f, 2, 2.9f}};
	for (const auto& c : cases)
	{
		menu->setValue (c.set);
		EXPECT_EQ (menu->getCurrentIndex (), c.index) << c.set;
		EXPECT_EQ (menu->getValue (), c.value) << c.set;
	}
	// Index 2 of the keys is D, left there by the 2.9 case.
	EXPECT_EQ (menu->getCurrent ()->getTitle (), "D");
	EXPECT_TRUE (listener.calls.empty ()) << "setting the value is no edit";

	// Inserting and appending.
	menu->addEntry ("first", 0);
	EXPECT_EQ (menu->getEntry (0)->getTitle (), "first");
	// Inserting at 0 shifts D to index 3 and the current index follows it; B moves from 11 to 12.
	EXPECT_EQ (menu->getCurrentIndex (), 3) << "the chosen entry stays chosen";
	EXPECT_EQ (menu->getEntry (12)->getTitle (), "B");
}

TEST_F (Controls, OptionMenuPopUpChoosesAnEntryAndEndsTheEdit)
{
	auto menu = new COptionMenu (CRect (10, 10, 90, 30), &listener, 1006);
	menu->addEntry ("Major");
	menu->addEntry ("Minor");
	frame->addView (menu);

	frame.click (20, 20);
	CView* popup = frame->getModalView ();
	ASSERT_NE (popup, nullptr) << "a click opens the list";
	EXPECT_TRUE (listener.calls.empty ());
	const CRect list = popup->getViewSize ();
	EXPECT_EQ (list.top, 30.) << "below the menu";
	// The arithmetic treats the list as two equal rows inside a 1-pixel edge. A 42-pixel list
	// would give 20 per entry.
	const CCoord entry = (list.getHeight () - 2) / 2;

	// top + 1 + 1.5 rows aims at the middle of the second entry; with 20-pixel rows that is 31
	// pixels below the top.
	frame.click (list.left + 5, list.top + 1 + entry * 1.5); // the second entry
	EXPECT_EQ (frame->getModalView (), nullptr);
	EXPECT_EQ (menu->getCurrentIndex (), 1);
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 1", "end"}));

	// Choosing the entry that is already chosen is an edit too.
	listener.calls.clear ();
	frame.click (20, 20);
	frame.click (list.left + 5, list.top + 1 + entry * 1.5);
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 1", "end"}));

	// A press outside the list closes it without a choice.
	listener.calls.clear ();
	frame.click (20, 20);
	ASSERT_NE (frame->getModalView (), nullptr);
	// 190,5 lies outside both the menu and the list.
	frame.click (190, 5);
	EXPECT_EQ (frame->getModalView (), nullptr);
	EXPECT_TRUE (listener.calls.empty ());
	EXPECT_EQ (menu->getCurrentIndex (), 1);

	// Pressing on the menu and releasing over an entry picks it.
	frame.press (20, 20);
	// A single held press from the menu to the first entry, released there, selects it with no
	// separate click.
	frame.move (list.left + 5, list.top + 1 + entry * 0.5, true);
	frame.release (list.left + 5, list.top + 1 + entry * 0.5);
	EXPECT_EQ (menu->getCurrentIndex (), 0);
}

// Another window took the mouse mid-press: the press ends with the value it began with, and a
// release that still comes does nothing more, not even on an open list.
TEST_F (Controls, ACancelledPressEndsItsEditAndItsReleaseDoesNothing)
{
	auto button = new CTextButton (CRect (10, 10, 60, 30), &listener, 1000, "Go");
	auto menu = new COptionMenu (CRect (100, 10, 180, 30), &listener, 1006);
	menu->addEntry ("Major");
	menu->addEntry ("Minor");
	frame->addView (button);
	frame->addView (menu);

	frame.press (20, 20);
	// The cancel returns the button to 0 and ends the edit, so the later release finds nothing to
	// do.
	EXPECT_EQ (frame->platformOnMouseCancel (), kMouseEventHandled);
	EXPECT_EQ (button->getValue (), 0.f);
	frame.release (20, 20);
	EXPECT_EQ (listener.calls, (Calls {"begin", "end"}));

	listener.calls.clear ();
	frame.click (110, 20);
	ASSERT_NE (frame->getModalView (), nullptr);
	const CRect list = frame->getModalView ()->getViewSize ();
	const CCoord entry = (list.getHeight () - 2) / 2;
	frame.press (list.left + 5, list.top + 1 + entry * 1.5);
	frame->platformOnMouseCancel ();
	// The list stays open after the cancelled press and its unpaired release.
	EXPECT_NE (frame->getModalView (), nullptr) << "a press on a list begins no edit";
	frame.release (list.left + 5, list.top + 1 + entry * 1.5);
	EXPECT_NE (frame->getModalView (), nullptr);
	EXPECT_TRUE (listener.calls.empty ());

	// The next click is an ordinary one.
	frame.click (list.left + 5, list.top + 1 + entry * 1.5);
	EXPECT_EQ (listener.calls, (Calls {"begin", "value 1", "end"}));
}

// Records entered and exited and also shows them by colour, so both the calls and their effect can
// be checked.
struct HoverButton : CTextButton
{
	using CTextButton::CTextButton;
	CMouseEventResult onMouseEntered (CPoint&, const CButtonState&) override
	{
		calls.push_back ("entered");
		setTextColor (kRedCColor);
		return kMouseEventNotImplemented;
	}
	CMouseEventResult onMouseExited (CPoint&, const CButtonState&) override
	{
		calls.push_back ("exited");
		setTextColor (kBlackCColor);
		return kMouseEventNotImplemented;
	}
	Calls calls;
};

TEST_F (Controls, MouseEntersAndLeavesViews)
{
	auto panel = new CViewContainer (CRect (0, 0, 100, 100));
	auto button = new HoverButton (CRect (10, 10, 60, 30), &listener, 1, "Link");
	panel->addView (button);
	frame->addView (panel);

	frame.move (5, 5);
	EXPECT_TRUE (button->calls.empty ());
	frame.move (20, 20);
	// A second move within the same view must not send another enter.
	frame.move (25, 22);
	EXPECT_EQ (button->calls, (Calls {"entered"}));
	EXPECT_EQ (button->getTextColor (), kRedCColor);
	frame.move (80, 80);
	EXPECT_EQ (button->calls, (Calls {"entered", "exited"}));
	EXPECT_EQ (button->getTextColor (), kBlackCColor);

	// Leaving the window leaves the view, and a click still works while hovering.
	frame.move (20, 20);
	CPoint outside (-1, -1);
	// Told that the pointer left the frame, the hovered button gets exited although no move took
	// it out.
	frame->platformOnMouseExited (outside, 0);
	EXPECT_EQ (button->calls.back (), "exited");
	// Moving back in enters again before the click.
	frame.move (20, 20);
	frame.click (20, 20);
	EXPECT_EQ (listener.calls.back (), "end");
}

struct RemovalListener : ViewListenerAdapter
{
	void viewRemoved (CView* view) override { removed.push_back (view); }
	void viewWillDelete (CView* view) override { deleted.push_back (view); }
	std::vector<CView*> removed;
	std::vector<CView*> deleted;
};

TEST (ViewTree, ListenersHearRemovalFromAnAttachedTreeAndTheFrameOwnsTheViews)
{
	RemovalListener listener;
	auto frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
	auto panel = new CViewContainer (CRect (0, 0, 50, 50));
	auto label = new CTextLabel (CRect (0, 0, 10, 10), "a");
	panel->addView (label);
	label->registerViewListener (&listener);
	panel->registerViewListener (&listener);

	// Detached trees: removal tells nobody.
	auto loose = new CViewContainer (CRect ());
	auto looseLabel = new CTextLabel (CRect ());
	looseLabel->registerViewListener (&listener);
	loose->addView (looseLabel);
	loose->removeView (looseLabel);
	EXPECT_TRUE (listener.removed.empty ());
	EXPECT_EQ (listener.deleted, std::vector<CView*> {looseLabel});
	// Releases the detached container; its label was already deleted by removeView.
	loose->forget ();
	listener.deleted.clear ();

	frame->addView (panel);
	EXPECT_TRUE (label->isAttached ());
	EXPECT_EQ (label->getFrame (), frame);

	// A listener that unregisters itself while told must not upset the others.
	struct SelfRemoving : ViewListenerAdapter
	{
		void viewRemoved (CView* view) override
		{
			++count;
			// Unregisters during the notification; the test expects this listener to be told once
			// and the other one still to be told.
			view->unregisterViewListener (this);
		}
		int count {0};
	} selfRemoving;
	label->registerViewListener (&selfRemoving);

	// The extra reference keeps the label alive after close, so the checks below act on a live
	// object.
	auto extraRef = SharedPointer<CView> (label); // someone else keeps the label alive
	frame->close ();
	// close removes children before their container: first the label, then the panel.
	EXPECT_EQ (listener.removed, (std::vector<CView*> {label, panel})) << "children first";
	EXPECT_EQ (selfRemoving.count, 1);
	// Only the panel is deleted; extraRef keeps the label, so there is no viewWillDelete for it.
	EXPECT_EQ (listener.deleted, std::vector<CView*> {panel});
	EXPECT_FALSE (label->isAttached ());
	label->unregisterViewListener (&listener);
}

} // namespace
