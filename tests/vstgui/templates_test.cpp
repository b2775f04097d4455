// Building a template: which controller is asked what, in which order, and who owns what.
#include "recorders.h"
#include "testhelpers.h"

#include "vstgui/lib/cviewcontainer.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace TestHelpers;

namespace {

// The window type a host of this platform offers, and one it does not.
#if defined(_WIN32)
const Steinberg::FIDString kNativeType = Steinberg::kPlatformTypeHWND;
// Used only to check that the editor refuses a window type the platform does not offer.
const Steinberg::FIDString kForeignType = Steinberg::kPlatformTypeX11EmbedWindowID;
#else
const Steinberg::FIDString kNativeType = Steinberg::kPlatformTypeX11EmbedWindowID;
const Steinberg::FIDString kForeignType = Steinberg::kPlatformTypeHWND;
#endif

// Outer holds the tagged button and the Inner container; the LinkTextButton appears both inside a
// sub-controller and outside any, and the untagged button has no control-tag.
const char* kNestedTemplate = R"(<vstgui-ui-description version="1">
  <control-tags><control-tag name="Generate" tag="1000"/></control-tags>
  <template name="view" class="CViewContainer" size="200, 100" uidesc-label="root">
    <view class="CTextLabel" uidesc-label="label" origin="0, 0" size="50, 20"/>
    <view class="CViewContainer" sub-controller="Outer" uidesc-label="outer" origin="0, 20" size="200, 80">
      <view class="CTextButton" uidesc-label="button" control-tag="Generate" origin="0, 0" size="50, 20"/>
      <view class="CViewContainer" sub-controller="Inner" uidesc-label="inner" origin="50, 0" size="100, 50">
        <view class="LinkTextButton" uidesc-label="link" title="Go" origin="10, 20" size="80, 30"/>
      </view>
    </view>
    <view class="CView" custom-view-name="Custom" uidesc-label="custom" origin="100, 0" size="20, 20"/>
    <view class="LinkTextButton" uidesc-label="outside" origin="150, 0" size="20, 20"/>
    <view class="CTextButton" uidesc-label="untagged" origin="170, 0" size="20, 20"/>
  </template>
</vstgui-ui-description>)";

struct Templates : testing::Test
{
	void SetUp () override
	{
		resources.write ("editor.uidesc", kNestedTemplate);
		controller = new RecordingController (log);
		// getUIDescription being non-null shows the file was found and parsed.
		editor = new VST3Editor (controller, "view", "editor.uidesc");
		ASSERT_NE (editor->getUIDescription (), nullptr);
	}
	void TearDown () override
	{
		editor->release ();
		controller->release ();
	}
	// The editor is the controller, so its delegate, the RecordingController, is asked in turn.
	CView* build () { return editor->getUIDescription ()->createView ("view", editor); }

	TempResources resources;
	Log log;
	RecordingController* controller {nullptr};
	VST3Editor* editor {nullptr};
};

TEST_F (Templates, AskTheDelegateAndSubControllersInVSTGUIsOrder)
{
	CView* root = build ();
	ASSERT_NE (root, nullptr);
	// The delegate has no createView to log, so views outside Outer show only their verification;
	// the node naming Outer is built by Outer itself, Inner yields null so Outer stays in charge
	// of the inner scope, and each view is verified after its children, the root last.
	const Log expected = {
	    "delegate.verifyView label",
	    "delegate.createSubController Outer",
	    "Outer.createView outer",
	    "Outer.createView button",
	    "Outer.verifyView button",
	    "Outer.createSubController Inner",
	    "Outer.createView inner",
	    "Outer.createView link",
	    "Outer.verifyView link",
	    "Outer.verifyView inner",
	    "Outer.verifyView outer",
	    "delegate.createCustomView Custom",
	    "delegate.verifyView custom",
	    "delegate.verifyView outside",
	    "delegate.verifyView untagged",
	    "delegate.verifyView root",
	};
	EXPECT_EQ (log, expected);

	// The sub-controller listens to the controls of its scope, nested containers included; the
	// editor to the others.
	auto outer = root->asViewContainer ()->getView (1)->asViewContainer ();
	auto button = dynamic_cast<CTextButton*> (outer->getView (0));
	// The link sits in the inner container, index 1 of outer; Outer built it as a LinkButton with
	// itself as listener.
	auto link = dynamic_cast<CTextButton*> (outer->getView (1)->asViewContainer ()->getView (0));
	ASSERT_TRUE (button && link);
	ASSERT_EQ (controller->subControllers.size (), 1u);
	EXPECT_EQ (button->getListener (), controller->subControllers[0]);
	EXPECT_EQ (link->getListener (), controller->subControllers[0]);
	EXPECT_EQ (button->getTag (), 1000);
	// Relative to the inner container: origin (10, 20) plus size (80, 30).
	EXPECT_EQ (link->getViewSize (), CRect (10, 20, 90, 50));
	EXPECT_EQ (outer->getOwnedController (), controller->subControllers[0]);
	auto untagged = dynamic_cast<CTextButton*> (root->asViewContainer ()->getView (4));
	ASSERT_NE (untagged, nullptr);
	EXPECT_EQ (untagged->getTag (), -1);
	// Outside every sub-controller the editor itself becomes the listener, and a button without a
	// control-tag keeps -1.
	EXPECT_EQ (untagged->getListener (), static_cast<IControlListener*> (editor));

	// Outside every sub-controller a "LinkTextButton" is a class the toolkit does not have.
	EXPECT_EQ (dynamic_cast<CControl*> (root->asViewContainer ()->getView (3)), nullptr);
	EXPECT_NE (dynamic_cast<CTextLabel*> (root->asViewContainer ()->getView (2)), nullptr);

	log.clear ();
	root->forget ();
	// Only the sub-controller's destructor writes to the log here.
	EXPECT_EQ (log, Log {"Outer deleted"}) << "the view built from its node owns the sub-controller";
}

TEST_F (Templates, ASubControllerWithoutAViewIsDeletedAtOnce)
{
	log.clear ();
	struct Root : IController
	{
		explicit Root (Log& log) : log (log) {}
		void valueChanged (CControl*) override {}
		IController* createSubController (UTF8StringPtr name, const IUIDescription*) override
		{
			auto sub = new RecordingSubController (name, log);
			// verifyView answers null for the container named outer, the one this sub-controller
			// was created for.
			sub->dropOwnView = "outer";
			return sub;
		}
		Log& log;
	} rootController (log);
	CView* root = editor->getUIDescription ()->createView ("view", &rootController);
	ASSERT_NE (root, nullptr);
	// The sub-controller dies with no view left to own it, while the template is still being
	// built.
	EXPECT_EQ (log.back (), "Outer deleted");
	// Five children in the template, minus the dropped one.
	EXPECT_EQ (root->asViewContainer ()->getNbViews (), 4u) << "the dropped container is not added";
	root->forget ();
}

TEST_F (Templates, EditorAnswersTheTemplateSizeBeforeItIsAttached)
{
	Steinberg::ViewRect r;
	// Taken from the template's size="200, 100" without any attached window.
	ASSERT_EQ (editor->getSize (&r), Steinberg::kResultTrue);
	EXPECT_EQ (r.getWidth (), 200);
	EXPECT_EQ (r.getHeight (), 100);
	EXPECT_EQ (editor->isPlatformTypeSupported (kNativeType), Steinberg::kResultTrue);
	EXPECT_NE (editor->isPlatformTypeSupported (kForeignType), Steinberg::kResultTrue);
	EXPECT_NE (editor->isPlatformTypeSupported (nullptr), Steinberg::kResultTrue);
	EXPECT_EQ (editor->getIdleRate (), 300);
}

// The host learns that the editor cannot open, and may offer something else; the controller
// hears of no attachment. The parent is never touched: the editor gives up before it opens a
// window.
TEST (EditorWithoutADescription, RefusesToBeAttached)
{
	TempResources resources;
	// An unclosed document that cannot parse; missing.uidesc is never written.
	resources.write ("broken.uidesc", "<vstgui-ui-description><template name=\"view\">");
	for (const char* file : {"broken.uidesc", "missing.uidesc"})
	{
		SCOPED_TRACE (file);
		Log log;
		auto controller = new RecordingController (log);
		auto editor = new VST3Editor (controller, "view", file);
		EXPECT_EQ (editor->getUIDescription (), nullptr);
		EXPECT_EQ (editor->attached (reinterpret_cast<void*> (0x1234), kNativeType), Steinberg::kResultFalse);
		EXPECT_EQ (editor->getFrame (), nullptr);
		EXPECT_EQ (editor->removed (), Steinberg::kResultFalse) << "nothing to remove";
		editor->release ();
		// No editorAttached or editorRemoved: the refused attachment and the empty removal never
		// reach the delegate.
		EXPECT_EQ (log, (Log {"editorDestroyed"}));
		controller->release ();
	}
}

} // namespace
