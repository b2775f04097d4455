// The view rules as the processor's messages bring them about: the footer, the panels, the
// buttons, labels and animations for each link and generation state, and the track buttons.
#include "ControllerFixture.h"

using namespace ControllerTest;
using namespace Steinberg::Vst;
using namespace VSTGUI;

namespace {

// Each test starts with an editor already open, so the state it shows at first is the one left
// from initialization.
class ViewRules : public EditorFixture
{
protected:
	void SetUp () override { openEditor (); }

	// The three messages go out in a fixed order, status, DAW mode and then generation. Only then
	// does a single tick run, so the views are judged on all three values together.
	void set (int status, bool daw, int generation)
	{
		host.sendFromServer ("ServerStatusChanged", "Status", status);
		host.sendFromServer ("DAWModeChanged", "Value", daw ? 1 : 0);
		host.sendFromServer ("GenerationStatusChanged", "Value", generation);
		editor->tick ();
	}
	static bool shown (CView* view) { return view->isVisible (); }
	// An animation counts as running when its isWindowOpened reports true. Whether it is shown is
	// checked apart through isVisible.
	static bool runs (CAutoAnimation* animation) { return animation->isWindowOpened (); }
};

TEST_F (ViewRules, FollowTheLinkAndGenerationState)
{
	// Each row holds a whole expected look for one combination of status, DAW mode and generation
	// value. For example, status 3 with DAW on and generation 1 gives an empty Generate title and
	// a running spinner. The key panel drops to .3, and no panel takes the mouse.
	struct Look
	{
		int status;
		bool daw;
		int generation;
		Container footer; // the one drawn; the others at alpha 0
		bool waiting;     // waiting animation runs
		bool offline;     // offline label, button and animation shown, the animation running
		bool generate;    // Generate button shown
		const char* title;
		bool generateSpinner; // the button's animation shown and running
		float trackAlpha, generationAlpha, keyAlpha;
		bool clickable;  // all three panels take the mouse
		bool generating; // generating label and animation shown, the animation running
		bool message;    // message label shown
	};
	// The first row changes the status: the buttons follow only changes of status or generation.
	const Look looks[] = {
	    {3, true, 0, kFooterConnected, false, false, true, "Generate", false, 1.f, 1.f, 1.f, true, false, false},
	    {3, true, 1, kFooterConnected, false, false, true, "", true, 1.f, 1.f, .3f, false, true, false},
	    {3, true, 2, kFooterConnected, false, false, true, "Generate", false, 1.f, 1.f, 1.f, true, false, true},
	    {3, true, 5, kFooterConnected, false, false, true, "Generate", false, 1.f, 1.f, 1.f, true, false, false},
	    {3, false, 0, kFooterWarning, false, false, true, "Generate", false, .3f, .3f, 1.f, false, false, false},
	    {3, false, 2, kFooterWarning, false, false, true, "Generate", false, .3f, .3f, 1.f, false, false, false},
	    {3, false, 1, kFooterWarning, false, false, true, "", true, .3f, .3f, .3f, false, false, false},
	    {1, true, 0, kFooterError, false, true, false, "Generate", false, .3f, .3f, 1.f, false, false, false},
	    {2, true, 0, kFooterWaiting, true, true, false, "Generate", false, .3f, .3f, 1.f, false, false, false},
	    {4, false, 0, kFooterWaiting, true, true, false, "Generate", false, .3f, .3f, 1.f, false, false, false},
	    {0, false, 1, kFooterWaiting, true, true, false, "", true, .3f, .3f, .3f, false, false, false},
	    {0, true, 2, kFooterWaiting, true, true, false, "Generate", false, .3f, .3f, 1.f, false, false, false},
	};
	// The rows run in order on the same editor, so each row is reached from the state the row
	// above left behind.
	for (const Look& look : looks)
	{
		// The trace tags every failed expectation with the row's three inputs, since one loop
		// checks all twelve rows.
		SCOPED_TRACE (testing::Message () << "status " << look.status << " daw " << look.daw << " generation "
		                                  << look.generation);
		set (look.status, look.daw, look.generation);

		for (Container footer : {kFooterWaiting, kFooterWarning, kFooterError, kFooterConnected})
		{
			// The footers are faded by alpha rather than hidden. Only the expected one is at 1,
			// and all four stay visible and take the mouse, as the next two checks require.
			EXPECT_EQ (editor->container (footer)->getAlphaValue (), footer == look.footer ? 1.f : 0.f) << footer;
			EXPECT_TRUE (editor->container (footer)->isVisible ());
			EXPECT_TRUE (editor->container (footer)->getMouseEnabled ());
		}
		EXPECT_EQ (runs (control<CAutoAnimation> (kWaitingAnimationTag)), look.waiting);

		EXPECT_EQ (shown (control<CTextLabel> (kOfflineLabelTag)), look.offline);
		EXPECT_EQ (shown (control<CTextButton> (kOfflineButtonTag)), look.offline);
		EXPECT_EQ (shown (control<CAutoAnimation> (kOfflineAnimationTag)), look.offline);
		EXPECT_EQ (runs (control<CAutoAnimation> (kOfflineAnimationTag)), look.offline);

		auto generate = control<CTextButton> (kGenerateTag);
		EXPECT_EQ (shown (generate), look.generate);
		EXPECT_EQ (generate->getTitle ().getString (), look.title);
		EXPECT_EQ (shown (control<CAutoAnimation> (kGenerateButtonAnimationTag)), look.generateSpinner);
		EXPECT_EQ (runs (control<CAutoAnimation> (kGenerateButtonAnimationTag)), look.generateSpinner);

		EXPECT_FLOAT_EQ (editor->container (kTrackPanel)->getAlphaValue (), look.trackAlpha);
		EXPECT_FLOAT_EQ (editor->container (kGenerationPanel)->getAlphaValue (), look.generationAlpha);
		EXPECT_FLOAT_EQ (editor->container (kKeyPanel)->getAlphaValue (), look.keyAlpha);
		// With status 3 and DAW off, the track and generation panels drop to .3 while the key
		// panel stays at 1. None of the panels take the mouse, yet all remain visible.
		for (Container panel : {kTrackPanel, kGenerationPanel, kKeyPanel})
		{
			EXPECT_EQ (editor->container (panel)->getMouseEnabled (), look.clickable) << panel;
			EXPECT_TRUE (editor->container (panel)->isVisible ());
		}

		EXPECT_EQ (shown (control<CTextLabel> (kGeneratingLabelTag)), look.generating);
		EXPECT_EQ (shown (control<CAutoAnimation> (kGeneratingAnimationTag)), look.generating);
		EXPECT_EQ (runs (control<CAutoAnimation> (kGeneratingAnimationTag)), look.generating);
		EXPECT_EQ (shown (control<CTextLabel> (kMessageLabelTag)), look.message);
	}

	// Containers whose labels only resemble the real ones were never touched.
	for (Container decoy : {kNotFooterWaiting, kNotFooterWarning, kNotTrackPanel})
	{
		// These containers must keep alpha 1 and the mouse after all twelve rows.
		EXPECT_EQ (editor->container (decoy)->getAlphaValue (), 1.f) << decoy;
		EXPECT_TRUE (editor->container (decoy)->getMouseEnabled ()) << decoy;
	}
}

// No set is called here, so the editor must show status 0 straight from opening, with no tick.
TEST_F (ViewRules, OpeningTheEditorShowsTheCurrentState)
{
	// Status 0 from initialize: offline, so the offline button takes the Generate button's place.
	EXPECT_EQ (editor->container (kFooterWaiting)->getAlphaValue (), 1.f);
	EXPECT_EQ (editor->container (kFooterConnected)->getAlphaValue (), 0.f);
	EXPECT_TRUE (runs (control<CAutoAnimation> (kWaitingAnimationTag)));
	EXPECT_FALSE (editor->container (kTrackPanel)->getMouseEnabled ());
	EXPECT_FALSE (shown (control<CTextButton> (kGenerateTag)));
	EXPECT_TRUE (shown (control<CTextButton> (kOfflineButtonTag)));
	EXPECT_FALSE (shown (control<CAutoAnimation> (kGenerateButtonAnimationTag)));
	EXPECT_FALSE (runs (control<CAutoAnimation> (kGenerateButtonAnimationTag)));
	EXPECT_EQ (control<CTextLabel> (kVersionLabelTag)->getText ().getString (), "1.0.2");

	// Reopened while connected and generating: right before the first tick of its timer.
	editor->close ();
	// These messages arrive while no editor is open. The new editor has to pick them up when it
	// opens, before any tick.
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("GenerationStatusChanged", "Value", 1);
	openEditor ();
	auto generate = control<CTextButton> (kGenerateTag);
	EXPECT_TRUE (shown (generate));
	EXPECT_EQ (generate->getTitle ().getString (), "");
	EXPECT_FALSE (shown (control<CTextButton> (kOfflineButtonTag)));
	EXPECT_TRUE (shown (control<CAutoAnimation> (kGenerateButtonAnimationTag)));
	EXPECT_TRUE (runs (control<CAutoAnimation> (kGenerateButtonAnimationTag)));
}

// The highlighted button is the index taken % 8 in C++, and a negative remainder highlights none.
// For example, -8 % 8 is 0 and highlights the first button. But -9 % 8 is -1, which highlights
// none, and 2147483647 % 8 is 7.
TEST_F (ViewRules, TrackButtonsHighlightTheIndexModuloEight)
{
	const struct
	{
		int index;
		int highlighted; // -1: none
	} cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},  {5, 5},    {6, 6},   {7, 7},
	             {8, 0},   {9, 1}, {15, 7}, {-8, 0}, {-9, -1}, {-1, -1}, {-15, -1}, {2147483647, 7}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.index);
		host.sendFromServer ("TrackIndexChanged", "Value", c.index);
		editor->tick ();
		for (int i = 0; i < 8; ++i)
		{
			// The buttons' tags run in sequence from kFirstTrackButtonTag, so i picks the i-th
			// track button.
			auto button = control<CKickButton> (kFirstTrackButtonTag + i);
			// Only the highlighted button gets alpha 1 and the other seven get .3. With index -1,
			// all eight are at .3.
			EXPECT_FLOAT_EQ (button->getAlphaValue (), i == c.highlighted ? 1.f : .3f) << i;
			EXPECT_TRUE (button->isVisible ());
			EXPECT_TRUE (button->getMouseEnabled ());
		}
	}
}

TEST_F (ViewRules, RepeatedValuesPostNothing)
{
	set (3, true, 0);
	auto connected = editor->container (kFooterConnected);
	auto first = control<CKickButton> (kFirstTrackButtonTag);
	host.sendFromServer ("TrackIndexChanged", "Value", 5);
	editor->tick ();
	// Index 5 highlights the sixth button, which leaves the first one dimmed.
	EXPECT_FLOAT_EQ (first->getAlphaValue (), .3f);

	// Marks that only a posted update would undo.
	connected->setAlphaValue (.5f);
	// An alpha of .5 and the title "mark" are values no update sets. If they survive the tick at
	// 175, the repeated values posted nothing.
	first->setAlphaValue (.5f);
	control<CTextButton> (kGenerateTag)->setTitle ("mark");
	// A message that repeats the current value is still accepted with kResultOk. It only posts no
	// change.
	EXPECT_EQ (host.sendFromServer ("ServerStatusChanged", "Status", 3), Steinberg::kResultOk);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	host.sendFromServer ("GenerationStatusChanged", "Value", 0);
	host.sendFromServer ("TrackIndexChanged", "Value", 5);
	editor->tick ();
	EXPECT_EQ (connected->getAlphaValue (), .5f);
	EXPECT_EQ (first->getAlphaValue (), .5f);
	EXPECT_EQ (control<CTextButton> (kGenerateTag)->getTitle ().getString (), "mark");

	// Only 1 means on: 2 switches DAW mode off, and that is a change.
	host.sendFromServer ("DAWModeChanged", "Value", 2);
	// DAW mode value 2 is read as off, which differs from the current 1. So the warning footer
	// replaces the connected one.
	editor->tick ();
	EXPECT_EQ (editor->container (kFooterWarning)->getAlphaValue (), 1.f);
	EXPECT_EQ (connected->getAlphaValue (), 0.f);
}

// Each editor's views belong to that editor: a host may make views it never attaches, or open a
// second window of the plug-in.
class Editors : public EditorFixture
{
protected:
	void SetUp () override { openEditor (); }

	// The first take empties the peer's queue of earlier messages. The second then returns only
	// what the click produced.
	std::vector<std::string> clickGenerate (OpenEditor& e)
	{
		host.peer->take ();
		// At this point the click lands on the Generate button. The expected "Generate Key=..
		// Scale=.." messages in the tests below show this.
		e.frame.click (150, 60);
		return host.peer->take ();
	}
	// The connected footer is at alpha 1 when the editor shows a connected link in DAW mode.
	static float connectedFooter (OpenEditor& e) { return e.container (kFooterConnected)->getAlphaValue (); }
};

// The view made here gets its size asked and is then released without ever being attached.
TEST_F (Editors, AViewMadeAndReleasedWithoutAttachingLeavesTheOpenOneLive)
{
	// As a host asks a view its size, then lets it go.
	Steinberg::IPlugView* asked = host.controller->createView ("editor");
	ASSERT_NE (asked, nullptr);
	Steinberg::ViewRect size;
	EXPECT_EQ (asked->getSize (&size), Steinberg::kResultTrue);
	asked->release ();

	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	editor->tick ();
	EXPECT_EQ (connectedFooter (*editor), 1.f);
	EXPECT_TRUE (editor->container (kTrackPanel)->getMouseEnabled ());
	EXPECT_TRUE (editor->container (kGenerationPanel)->getMouseEnabled ());
	// The open editor still reacts to clicks after the other view's release. Its Generate message
	// carries key 0 and scale 0.
	EXPECT_EQ (clickGenerate (*editor), (std::vector<std::string> {"Generate Key=0 Scale=0"}));
}

TEST_F (Editors, TwoOpenEditorsBothShowTheStateAndSendTheirOwnMenus)
{
	host.send ("KeyChanged", "Value", 5);
	// The second editor opens on the same controller after key 5 went to the first one. The first
	// keeps index 5, while the second starts at index 0.
	OpenEditor second (host.controller);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 5) << "opening another editor leaves this one alone";
	EXPECT_EQ (second.control<COptionMenu> (kKeyOptionTag)->getCurrentIndex (), 0);

	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	host.sendFromServer ("KeyChanged", "Value", 7);
	// Only the second editor is ticked, yet both are checked. That one tick has to bring the
	// messages to every open editor.
	second.tick ();
	for (OpenEditor* e : {editor.get (), &second})
	{
		EXPECT_EQ (connectedFooter (*e), 1.f);
		EXPECT_EQ (e->control<COptionMenu> (kKeyOptionTag)->getCurrentIndex (), 7);
		EXPECT_TRUE (e->control<CTextButton> (kGenerateTag)->isVisible ());
	}

	// A choice in the second editor's menu changes only that editor's Generate message. The first
	// still sends key 7, the second sends key 2.
	second.control<COptionMenu> (kKeyOptionTag)->chooseEntry (2);
	EXPECT_EQ (clickGenerate (*editor), (std::vector<std::string> {"Generate Key=7 Scale=0"}));
	EXPECT_EQ (clickGenerate (second), (std::vector<std::string> {"Generate Key=2 Scale=0"}));

	// Closed, the second takes only its own views along.
	second.close ();
	// With the second editor closed, the first must still take updates on its own tick. DAW mode
	// off then moves it to the warning footer and stops the panels from taking the mouse.
	host.sendFromServer ("DAWModeChanged", "Value", 0);
	editor->tick ();
	EXPECT_EQ (connectedFooter (*editor), 0.f);
	EXPECT_EQ (editor->container (kFooterWarning)->getAlphaValue (), 1.f);
	EXPECT_FALSE (editor->container (kTrackPanel)->getMouseEnabled ());
}

} // namespace
