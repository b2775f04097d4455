// The processor's messages in the controller: what each answers, the menus and the text they set,
// on which thread the views change, and closures that outlive their editor or their controller.
#include "ControllerFixture.h"

#include "controller/UIThreadQueue.h"

#include <atomic>

using namespace ControllerTest;
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace VSTGUI;

namespace {

/** A message whose attribute list is missing, as a careless host might hand over. */
class BareMessage : public IMessage
{
public:
	// Keeps the caller's pointer rather than a copy, so the string passed in must outlive the
	// message.
	explicit BareMessage (const char* id) : id (id) { FUNKNOWN_CTOR }
	virtual ~BareMessage () { FUNKNOWN_DTOR }
	FIDString PLUGIN_API getMessageID () override { return id; }
	void PLUGIN_API setMessageID (FIDString) override {}
	// Always null, which is the case every notify branch in the tests below has to survive.
	IAttributeList* PLUGIN_API getAttributes () override { return nullptr; }
	DECLARE_FUNKNOWN_METHODS

private:
	const char* id;
};
// Supplies the reference counting that lets Steinberg::owned release the message when the test's
// pointer goes out of scope.
IMPLEMENT_FUNKNOWN_METHODS (BareMessage, IMessage, IMessage::iid)

using Messages = EditorFixture;

// notify answers kInvalidArgument for no message at all, and kResultFalse for IDs it does not
// handle. These include its own commands and near misses in letter case or with a trailing blank.
TEST_F (Messages, Answers)
{
	openEditor ();
	auto* controller = host.controller;
	EXPECT_EQ (controller->notify (nullptr), kInvalidArgument);
	// Commands of the controller's own, and IDs it does not know.
	for (const char* id : {"KeyOption", "Generate", "serverstatuschanged", "ServerStatusChanged "})
		EXPECT_EQ (host.send (id, "Value", 3), kResultFalse) << id;
	// A message whose ID is null is answered as unknown, not as an error.
	EXPECT_EQ (controller->notify (host.message (nullptr)), kResultFalse);

	// Known integer messages without their attribute (or with the other one) change nothing.
	for (const char* id : {"ServerStatusChanged", "TrackIndexChanged", "GenerationStatusChanged", "KeyChanged",
	                       "ScaleChanged", "DAWModeChanged", "KeyEnabledChanged", "ScaleEnabledChanged"})
	{
		// A known integer ID is still accepted (kResultOk) when its attribute is absent, whether
		// the attribute is left out or the whole list is null. The checks after the loop show
		// nothing moved.
		EXPECT_EQ (host.send (id, nullptr, 0), kResultOk) << id;
		auto bare = Steinberg::owned (new BareMessage (id));
		EXPECT_EQ (controller->notify (bare), kResultOk) << id;
	}
	// Each kind reads one attribute name: ServerStatusChanged reads "Status" and KeyChanged reads
	// "Value", so the swapped names here leave the waiting footer opaque and the key menu at entry
	// 0 and enabled.
	EXPECT_EQ (host.send ("ServerStatusChanged", "Value", 3), kResultOk);
	EXPECT_EQ (host.send ("KeyChanged", "Status", 3), kResultOk);
	EXPECT_EQ (editor->container (kFooterWaiting)->getAlphaValue (), 1.f);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 0);
	EXPECT_TRUE (keyMenu ()->getMouseEnabled ());

	// Unlike the integer kinds, a text message with no attribute list is answered kResultFalse.
	auto bareText = Steinberg::owned (new BareMessage ("TextMessage"));
	EXPECT_EQ (controller->notify (bareText), kResultFalse);
}

// Connected, in DAW mode, with generation status 2: the state in which the message label is shown.
// Status 0 later hides it.
TEST_F (Messages, TextReachesTheLabelAndStandardError)
{
	openEditor ();
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	host.sendFromServer ("GenerationStatusChanged", "Value", 2);
	auto label = control<CTextLabel> (kMessageLabelTag);
	const struct
	{
		std::string text;
		const char* printed;
	} cases[] = {{"abc", "[AGainController] received: abc\n"},
	             {"Grüße ♪", "[AGainController] received: Grüße ♪\n"},
	             {"", "[AGainController] received: \n"}};
	// The empty string is still printed and stored, so the label shows "" rather than keeping the
	// previous text.
	for (const auto& c : cases)
	{
		testing::internal::CaptureStderr ();
		// The line reaches standard error inside notify, from the server side, while the label
		// changes only at the next tick.
		EXPECT_EQ (host.sendFromServer (host.text (c.text)), kResultOk);
		EXPECT_EQ (testing::internal::GetCapturedStderr (), c.printed);
		editor->tick ();
		EXPECT_EQ (label->getText ().getString (), c.text);
		EXPECT_TRUE (label->isVisible ());
	}

	// Without its text: answered as unknown, nothing printed, nothing stored.
	host.sendFromServer (host.text ("kept"));
	editor->tick ();
	testing::internal::CaptureStderr ();
	// A TextMessage without its attribute prints nothing, and receiveText with null is accepted,
	// yet neither replaces "kept".
	EXPECT_EQ (host.send ("TextMessage", nullptr, 0), kResultFalse);
	EXPECT_EQ (testing::internal::GetCapturedStderr (), "");
	EXPECT_EQ (host.controller->receiveText (nullptr), kResultOk);
	// Generation status 0 hides the label, but it still holds the last text for when it is shown
	// again.
	host.sendFromServer ("GenerationStatusChanged", "Value", 0);
	editor->tick ();
	EXPECT_EQ (label->getText ().getString (), "kept");
	EXPECT_FALSE (label->isVisible ()) << "the text is kept up to date while hidden";

	// Views outside every sub-controller's scope are never found.
	auto outside = dynamic_cast<CTextLabel*> (editor->root->asViewContainer ()->getView (1));
	ASSERT_NE (outside, nullptr);
	EXPECT_EQ (outside->getText ().getString (), "outside");
	auto outsideMenu = dynamic_cast<COptionMenu*> (editor->root->asViewContainer ()->getView (2));
	ASSERT_NE (outsideMenu, nullptr);
	EXPECT_EQ (outsideMenu->getNbEntries (), 0);
}

// No tick is needed here: notify runs on the test's UI thread, so the label changes before it
// returns.
TEST_F (Messages, TheLongestTextIsCutNotOverrun)
{
	openEditor ();
	// 300 units: the host's attribute list hands back as much as fits the controller's buffer.
	const std::string longText (300, 'x');
	testing::internal::CaptureStderr ();
	EXPECT_EQ (host.controller->notify (host.text (longText)), kResultOk);
	const std::string printed = testing::internal::GetCapturedStderr ();
	// 300 characters in, 255 out, on both standard error and the label.
	EXPECT_EQ (printed, "[AGainController] received: " + std::string (255, 'x') + "\n");
	EXPECT_EQ (control<CTextLabel> (kMessageLabelTag)->getText ().getString (), std::string (255, 'x'));
}

// Each step's expected indices follow from the one before. 3 selects entry 3. -1 and 12 are out of
// range and leave 3. 11 selects 11. Scale 2 is out of range and leaves 1. 0x100000003 selects key
// 3, as only its low 32 bits count.
TEST_F (Messages, KeyAndScaleSelectMenuEntriesInRange)
{
	openEditor ();
	const struct
	{
		const char* id;
		int64 value;
		int key, scale;
	} steps[] = {{"KeyChanged", 3, 3, 0},   {"KeyChanged", -1, 3, 0},  {"KeyChanged", 12, 3, 0},
	             {"KeyChanged", 11, 11, 0}, {"ScaleChanged", 1, 11, 1}, {"ScaleChanged", 2, 11, 1},
	             {"ScaleChanged", 0, 11, 0}, {"KeyChanged", 0x100000003, 3, 0}};
	for (const auto& s : steps)
	{
		SCOPED_TRACE (testing::Message () << s.id << " " << s.value);
		EXPECT_EQ (host.sendFromServer (s.id, "Value", s.value), kResultOk);
		editor->tick ();
		EXPECT_EQ (keyMenu ()->getCurrentIndex (), s.key);
		EXPECT_EQ (scaleMenu ()->getCurrentIndex (), s.scale);
	}
	// Selecting entries on the processor's word is not echoed back to it as a parameter change.
	EXPECT_TRUE (host.peer->take ().empty ()) << "nothing goes back to the processor";
}

// Zero disables a menu and halves its alpha, any other value enables it. The last step shows
// 0x100000000 counts as on although its low 32 bits are zero, unlike the key value above.
TEST_F (Messages, EnablingTheMenus)
{
	openEditor ();
	const struct
	{
		const char* id;
		int64 value;
		bool keyOn, scaleOn;
	} steps[] = {{"KeyEnabledChanged", 0, false, true},   {"KeyEnabledChanged", 7, true, true},
	             {"ScaleEnabledChanged", 0, true, false}, {"KeyEnabledChanged", 0, false, false},
	             {"KeyEnabledChanged", 1, true, false},   {"ScaleEnabledChanged", 0x100000000, true, true}};
	for (const auto& s : steps)
	{
		SCOPED_TRACE (testing::Message () << s.id << " " << s.value);
		host.sendFromServer (s.id, "Value", s.value);
		editor->tick ();
		EXPECT_EQ (keyMenu ()->getMouseEnabled (), s.keyOn);
		EXPECT_FLOAT_EQ (keyMenu ()->getAlphaValue (), s.keyOn ? 1.f : .5f);
		EXPECT_EQ (scaleMenu ()->getMouseEnabled (), s.scaleOn);
		EXPECT_FLOAT_EQ (scaleMenu ()->getAlphaValue (), s.scaleOn ? 1.f : .5f);
	}

	// A new editor starts as the application last said, with no update left to apply.
	host.sendFromServer ("KeyEnabledChanged", "Value", 0);
	editor->tick ();
	editor->close ();
	openEditor ();
	EXPECT_FALSE (keyMenu ()->getMouseEnabled ());
	EXPECT_FLOAT_EQ (keyMenu ()->getAlphaValue (), .5f);
	EXPECT_TRUE (scaleMenu ()->getMouseEnabled ());
	EXPECT_FLOAT_EQ (scaleMenu ()->getAlphaValue (), 1.f);
}

// Updates posted from the server thread wait for the editor's tick. Those sent on the UI thread
// run inside notify.
TEST_F (Messages, ViewsChangeOnlyOnTheUIThread)
{
	openEditor ();
	auto connected = editor->container (kFooterConnected);
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	host.sendFromServer ("KeyChanged", "Value", 4);
	EXPECT_EQ (connected->getAlphaValue (), 0.f) << "waits for the editor's timer";
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 0);
	editor->tick ();
	EXPECT_EQ (connected->getAlphaValue (), 1.f);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 4);

	// Delivered on the UI thread itself, the update has run when notify returns.
	host.send ("KeyChanged", "Value", 5);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 5);
	host.send ("DAWModeChanged", "Value", 0);
	EXPECT_EQ (connected->getAlphaValue (), 0.f);
}

// Footer state is read at attach time, while the key menu's selection arrives only with the first
// tick. Track index 2 lights the third track button.
TEST_F (Messages, UpdatesWaitingWhileNoEditorIsOpenRunAtItsFirstTick)
{
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	host.sendFromServer ("TrackIndexChanged", "Value", 2);
	host.sendFromServer ("KeyChanged", "Value", 7);
	openEditor ();
	// Attaching shows the state already; the menus start at their first entry.
	EXPECT_EQ (editor->container (kFooterConnected)->getAlphaValue (), 1.f);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 0);
	editor->tick ();
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 7);
	EXPECT_TRUE (control<CTextButton> (kGenerateTag)->isVisible ());
	EXPECT_FALSE (control<CTextButton> (kOfflineButtonTag)->isVisible ());
	EXPECT_FLOAT_EQ (control<CKickButton> (kFirstTrackButtonTag + 2)->getAlphaValue (), 1.f);
}

// 1000 rounds of nine kinds from another thread still leave only nine closures queued, so each new
// update of a kind replaces the one waiting.
TEST_F (Messages, WhileNoEditorIsOpenOneUpdateOfEachKindWaits)
{
	// A companion that keeps sending while the editor is closed must not grow the host.
	testing::internal::CaptureStderr ();
	std::thread ([&] {
		auto* controller = host.controller;
		for (int i = 0; i <= 999; ++i)
		{
			const bool odd = i % 2;
			controller->notify (host.message ("ServerStatusChanged", "Status", odd ? 3 : 4));
			controller->notify (host.message ("TrackIndexChanged", "Value", i));
			controller->notify (host.message ("GenerationStatusChanged", "Value", odd ? 2 : 1));
			controller->notify (host.message ("DAWModeChanged", "Value", odd));
			controller->notify (host.message ("KeyChanged", "Value", i % 12));
			controller->notify (host.message ("ScaleChanged", "Value", odd));
			controller->notify (host.message ("KeyEnabledChanged", "Value", !odd));
			controller->notify (host.message ("ScaleEnabledChanged", "Value", odd));
			controller->notify (host.text ("text " + std::to_string (i)));
		}
	}).join ();
	// Every text is printed as it arrives; the capture only keeps that output out of the test log.
	testing::internal::GetCapturedStderr ();
	EXPECT_EQ (currentUIThreadQueue ()->size (), 9u) << "one for each of the nine kinds";

	// The editor opened afterwards shows the last of everything.
	openEditor ();
	editor->tick ();
	EXPECT_EQ (editor->container (kFooterConnected)->getAlphaValue (), 1.f);
	EXPECT_TRUE (control<CTextLabel> (kMessageLabelTag)->isVisible ());
	EXPECT_EQ (control<CTextLabel> (kMessageLabelTag)->getText ().getString (), "text 999");
	EXPECT_FLOAT_EQ (control<CKickButton> (kFirstTrackButtonTag + 7)->getAlphaValue (), 1.f);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 3);
	EXPECT_EQ (scaleMenu ()->getCurrentIndex (), 1);
	EXPECT_FALSE (keyMenu ()->getMouseEnabled ());
	EXPECT_TRUE (scaleMenu ()->getMouseEnabled ());
	EXPECT_EQ (currentUIThreadQueue ()->size (), 0u);
}

// A second controller sharing the module's queue neither drops nor runs the first one's waiting
// updates, whether it is made or destroyed.
TEST_F (Messages, ASecondInstanceKeepsTheOpenEditorsPendingUpdates)
{
	openEditor ();
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("DAWModeChanged", "Value", 1);
	host.sendFromServer ("KeyChanged", "Value", 4);
	ControllerHost other;
	editor->tick ();
	EXPECT_EQ (editor->container (kFooterConnected)->getAlphaValue (), 1.f);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 4);

	// Gone again, the other instance takes nothing with it.
	host.sendFromServer ("DAWModeChanged", "Value", 0);
	other.destroy ();
	editor->tick ();
	// DAW mode off while connected: the warning footer.
	EXPECT_EQ (editor->container (kFooterWarning)->getAlphaValue (), 1.f);
}

// Selections made in the closed editor do not carry over. The new menus are rebuilt with 12 and 2
// entries at index 0.
TEST_F (Messages, AReopenedEditorHasFreshMenus)
{
	openEditor ();
	host.send ("KeyChanged", "Value", 5);
	host.send ("ScaleChanged", "Value", 1);
	editor->close ();
	openEditor ();
	EXPECT_EQ (keyMenu ()->getNbEntries (), 12);
	EXPECT_EQ (scaleMenu ()->getNbEntries (), 2);
	EXPECT_EQ (keyMenu ()->getCurrentIndex (), 0);
	EXPECT_EQ (scaleMenu ()->getCurrentIndex (), 0);
	const char* keys[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
	for (int i = 0; i < 12; ++i)
		EXPECT_EQ (keyMenu ()->getEntry (i)->getTitle ().getString (), keys[i]);
	EXPECT_EQ (scaleMenu ()->getEntry (0)->getTitle ().getString (), "Major");
	EXPECT_EQ (scaleMenu ()->getEntry (1)->getTitle ().getString (), "Minor");
}

// No expectations: the test passes if closures meant for a closed editor, and direct sends with no
// editor at all, complete.
TEST_F (Messages, ClosuresAfterTheEditorClosedChangeNothing)
{
	openEditor ();
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer ("GenerationStatusChanged", "Value", 1);
	host.sendFromServer ("TrackIndexChanged", "Value", 3);
	host.sendFromServer ("KeyChanged", "Value", 2);
	host.sendFromServer ("KeyEnabledChanged", "Value", 0);
	host.sendFromServer (host.text ("late"));
	editor->close ();
	currentUIThreadQueue ()->drain ();
	// And while no editor exists at all, on the UI thread itself.
	host.send ("ServerStatusChanged", "Status", 1);
	host.send ("ScaleChanged", "Value", 1);
	host.send ("ScaleEnabledChanged", "Value", 0);
}

// The first controller's status and text are still queued when it is destroyed. The other editor's
// tick runs them but shows only the other instance's status 1, the error footer, with an empty
// label.
TEST_F (Messages, ClosuresOfADestroyedControllerDoNothing)
{
	// Both instances post into the module's one queue.
	ControllerHost other;
	openEditor ();
	host.sendFromServer ("ServerStatusChanged", "Status", 3);
	host.sendFromServer (host.text ("gone"));
	other.sendFromServer ("ServerStatusChanged", "Status", 1);
	editor->close ();
	host.destroy ();
	// The other instance's editor drains the queue that still holds the closures of the first.
	OpenEditor otherEditor (other.controller);
	otherEditor.tick ();
	EXPECT_EQ (otherEditor.container (kFooterError)->getAlphaValue (), 1.f);
	EXPECT_EQ (otherEditor.control<CTextLabel> (kMessageLabelTag)->getText ().getString (), "");
}

// The main thread ticks for as long as the server thread sends, so closures run while new ones are
// posted. The final tick applies the trailing "last" updates.
TEST_F (Messages, TheServerThreadAndTheUIThreadShareTheState)
{
	openEditor ();
	std::atomic<bool> done {false};
	testing::internal::CaptureStderr ();
	std::thread server ([&] {
		for (int i = 0; i < 2000; ++i)
		{
			host.controller->notify (host.message ("ServerStatusChanged", "Status", 2 + i % 3));
			host.controller->notify (host.message ("TrackIndexChanged", "Value", i));
			host.controller->notify (host.message ("DAWModeChanged", "Value", i % 2));
			host.controller->notify (host.message ("GenerationStatusChanged", "Value", i % 3));
			host.controller->notify (host.text ("text " + std::to_string (i)));
		}
		host.controller->notify (host.message ("ServerStatusChanged", "Status", 3));
		host.controller->notify (host.message ("DAWModeChanged", "Value", 1));
		host.controller->notify (host.text ("last"));
		done = true;
	});
	while (!done)
		editor->tick ();
	server.join ();
	testing::internal::GetCapturedStderr ();
	editor->tick ();
	EXPECT_EQ (editor->container (kFooterConnected)->getAlphaValue (), 1.f);
	EXPECT_EQ (control<CTextLabel> (kMessageLabelTag)->getText ().getString (), "last");
	// The last loop round has track index 1999, which lights button 1999 % 8 = 7.
	EXPECT_FLOAT_EQ (control<CKickButton> (kFirstTrackButtonTag + 1999 % 8)->getAlphaValue (), 1.f);
}

} // namespace
