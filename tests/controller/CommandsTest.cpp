// The editor's commands: what each control sends the processor when an edit of it ends, clicked
// in the editor's frame as a user would.
#include "ControllerFixture.h"

#include <functional>

using namespace ControllerTest;
using namespace Steinberg::Vst;
using namespace VSTGUI;

namespace {

using Sent = std::vector<std::string>;

// Every test starts with the editor open, connected and in DAW mode, and with an empty record of
// sent messages.
class Commands : public EditorFixture
{
protected:
	void SetUp () override
	{
		// The editor opens before the status messages so that, sent on this UI thread, they update
		// its views at once.
		openEditor ();
		// Connected with DAW mode on: the panels take the mouse.
		host.send ("ServerStatusChanged", "Status", 3);
		host.send ("DAWModeChanged", "Value", 1);
		// Discards what the setup sent, so each test compares only the messages its own actions
		// cause.
		host.peer->take ();
	}
	void click (double x, double y) { editor->frame.click (x, y); }
};

// Frame coordinates of the small description's controls.
constexpr double kGenerateX = 150, kGenerateY = 60;

// The cases share one editor and run in order, so state carries over: the second case's Generate
// still has Scale=1 from the first case.
TEST_F (Commands, EachTagSendsItsMessage)
{
	const struct
	{
		const char* what;
		std::function<void ()> act;
		Sent sent;
	} cases[] = {
	    {"Generate with the menus' key and scale",
	     [&] {
		     host.send ("KeyChanged", "Value", 3);
		     host.send ("ScaleChanged", "Value", 1);
		     click (kGenerateX, kGenerateY);
	     },
	     {"Generate Key=3 Scale=1"}},
	    {"Generate after the user chose a key",
	     [&] {
		     keyMenu ()->chooseEntry (11);
		     click (kGenerateX, kGenerateY);
	     },
	     {"KeyOption Value=11", "Generate Key=11 Scale=1"}},
	    {"skip forward", [&] { click (280, 10); }, {"SkipNext"}},
	    {"skip back", [&] { click (250, 10); }, {"SkipPrevious"}},
	    {"DAW mode", [&] { click (240, 100); }, {"EnableDAWMode"}},
	    {"a key chosen", [&] { keyMenu ()->chooseEntry (6); }, {"KeyOption Value=6"}},
	    {"a scale chosen", [&] { scaleMenu ()->chooseEntry (0); }, {"ScaleOption Value=0"}},
	    {"two clicks", [&] { click (280, 10); click (280, 10); }, {"SkipNext", "SkipNext"}},
	    {"a track button", [&] { click (70, 10); }, {}},
	    {"an untagged button", [&] { click (220, 130); }, {}},
	    {"the offline button",
	     [&] { host.controller->handleControlEndEdit (control<CTextButton> (kOfflineButtonTag), editor->editor); }, {}},
	};
	// Each take empties the record, so a case sees only its own messages, and an empty Sent means
	// nothing was sent.
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		c.act ();
		EXPECT_EQ (host.peer->take (), c.sent);
	}
}

// The press lands on Generate, at frame 110 to 190 by 50 to 70, and the release lands outside it;
// the untouched menus give Key=0 Scale=0.
TEST_F (Commands, APressReleasedOutsideStillSends)
{
	editor->frame.press (kGenerateX, kGenerateY);
	editor->frame.move (5, 195, true);
	editor->frame.release (5, 195);
	EXPECT_EQ (host.peer->take (), (Sent {"Generate Key=0 Scale=0"}));
}

TEST_F (Commands, ValuesAreTruncatedTowardZero)
{
	// A stand-alone button with the scale tag; a maximum of 20 keeps 11 in range, so 2.9 becomes 2
	// by truncation.
	CTextButton scale (CRect (), nullptr, kScaleOptionTag);
	scale.setMax (20.f);
	for (float value : {2.9f, 11.f, 0.f})
	{
		scale.setValue (value);
		host.controller->handleControlEndEdit (&scale, editor->editor);
	}
	EXPECT_EQ (host.peer->take (), (Sent {"ScaleOption Value=2", "ScaleOption Value=11", "ScaleOption Value=0"}));
	// A null control sends nothing.
	host.controller->handleControlEndEdit (nullptr, editor->editor);
	EXPECT_TRUE (host.peer->take ().empty ());
}

TEST_F (Commands, GenerateNeedsBothMenus)
{
	editor->close ();
	std::string description = kSmallDescription;
	const std::string scaleMenuNode = R"(<view class="COptionMenu" control-tag="ScaleOption" origin="50, 0" size="45, 20"/>)";
	description.erase (description.find (scaleMenuNode), scaleMenuNode.size ());
	resources.write ("editor.uidesc", description);
	openEditor ();
	// The status changes and returns to 3, so the reopened editor takes the connected state again.
	host.send ("ServerStatusChanged", "Status", 4);
	host.send ("ServerStatusChanged", "Status", 3);
	click (kGenerateX, kGenerateY);
	click (280, 10);
	// SkipNext still gets through, which shows the clicks reached the panels while Generate sent
	// nothing.
	EXPECT_EQ (host.peer->take (), (Sent {"SkipNext"}));
}

TEST (CommandsWithoutHostContext, AreDropped)
{
	TestHelpers::TempResources resources;
	resources.write ("editor.uidesc", kSmallDescription);
	// With no host context, none of these actions sends anything.
	ControllerHost host (false);
	OpenEditor editor (host.controller);
	host.send ("ServerStatusChanged", "Status", 3);
	host.send ("DAWModeChanged", "Value", 1);
	editor.frame.click (kGenerateX, kGenerateY);
	editor.frame.click (280, 10);
	editor.control<COptionMenu> (kKeyOptionTag)->chooseEntry (2);
	EXPECT_TRUE (host.peer->take ().empty ());
}

} // namespace
