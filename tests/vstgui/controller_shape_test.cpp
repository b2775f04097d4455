// The shapes the plug-in's edit controller is written in, against this toolkit: an
// EditControllerEx1 that is also the editor's delegate and a view listener, an editor subclass
// that drains work on the timer message, a sub-controller that builds a custom button class and
// hands every view to a registry, and a button that changes colour under the mouse.
#include "testhelpers.h"

#include "vstgui/lib/iviewlistener.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/vstgui.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

// The text colour follows the pointer: hoverColor on enter, linkColor on exit. Both start white
// until the sub-controller sets them from the description.
class HoverButton : public CTextButton
{
public:
	HoverButton (const CRect& size, IControlListener* listener, int32_t tag)
	: CTextButton (size, listener, tag, nullptr, CTextButton::kKickStyle)
	{
	}
	CMouseEventResult onMouseEntered (CPoint&, const CButtonState&) override
	{
		setTextColor (hoverColor);
		// It only changes the colour and reports the event as not implemented.
		return kMouseEventNotImplemented;
	}
	CMouseEventResult onMouseExited (CPoint&, const CButtonState&) override
	{
		setTextColor (linkColor);
		return kMouseEventNotImplemented;
	}
	CColor linkColor {kWhiteCColor};
	CColor hoverColor {kWhiteCColor};
};

class ShapeController;

// A new one is created on each createSubController call. It builds HoverButton views itself and
// forwards each verified view and each ended edit to the ShapeController that made it.
class ShapeSubController : public IController, public ViewListenerAdapter
{
public:
	explicit ShapeSubController (ShapeController* controller) : controller (controller) {}
	void valueChanged (CControl*) override {}
	void controlEndEdit (CControl* control) override;
	// Returning null for any other class leaves the view to the description's own creation.
	CView* createView (const UIAttributes& attributes, const IUIDescription* description) override
	{
		auto className = attributes.getAttributeValue ("class");
		if (!className || *className != "HoverButton")
			return nullptr;
		CPoint size, origin;
		attributes.getPointAttribute ("size", size);
		attributes.getPointAttribute ("origin", origin);
		// Colour names are resolved through the description; "Link" is #0000ff, which the test
		// reads back as CColor (0, 0, 255).
		CColor text = kBlackCColor, highlighted = kBlackCColor;
		if (auto v = attributes.getAttributeValue ("text-color"))
			description->getColor (v->c_str (), text);
		if (auto v = attributes.getAttributeValue ("text-color-highlighted"))
			description->getColor (v->c_str (), highlighted);
		int32_t tag = -1;
		// The name is looked up in control-tags, so "Generate" gives 1000.
		if (auto v = attributes.getAttributeValue ("control-tag"))
			tag = description->getTagForName (v->c_str ());
		double frameWidth = 1.;
		if (!attributes.getDoubleAttribute ("frame-width", frameWidth))
			frameWidth = 1.;
		// size is a width and height, so origin (10, 10) with size (80, 20) gives the rect from
		// 10,10 to 90,30.
		auto button = new HoverButton (CRect (origin, CPoint (origin.x + size.x, origin.y + size.y)), this, tag);
		auto title = attributes.getAttributeValue ("title");
		button->setFont (nullptr);
		button->setTitle (title ? title->c_str () : "");
		button->setTextColor (text);
		// The two fields copy text and highlighted, so the hover overrides can swap between them.
		button->linkColor = text;
		button->hoverColor = highlighted;
		button->setTextColorHighlighted (highlighted);
		button->setFrameWidth (frameWidth);
		button->setGradient (nullptr);
		button->setGradientHighlighted (nullptr);
		button->setTextAlignment (kLeftText);
		button->setWantsFocus (false);
		button->setStyle (CTextButton::kKickStyle);
		return button;
	}
	CView* verifyView (CView* view, const UIAttributes& attributes, const IUIDescription*) override;

private:
	ShapeController* controller;
};

// Counts timer messages reaching the editor, at the idle rate set below, before passing them on.
class ShapeEditor : public VST3Editor
{
public:
	ShapeEditor (Steinberg::Vst::EditController* controller, UTF8StringPtr templateName, UTF8StringPtr file)
	: VST3Editor (controller, templateName, file)
	{
		setIdleRate (10);
	}
	CMessageResult notify (CBaseObject* sender, IdStringPtr message) override
	{
		// A pointer comparison: only the kMsgTimer constant itself matches, not another string
		// with the same text.
		if (message == CVSTGUITimer::kMsgTimer)
			++drains;
		return VST3Editor::notify (sender, message);
	}
	// Both calls go to FObject's counter.
	Steinberg::uint32 PLUGIN_API addRef () override { return Steinberg::FObject::addRef (); }
	Steinberg::uint32 PLUGIN_API release () override { return Steinberg::FObject::release (); }
	int drains {0};
};

// Holds raw pointers to three views found while the editor is built and drops each one when told
// it was removed; it never owns them.
class ShapeController : public Steinberg::Vst::EditControllerEx1,
                        public VST3EditorDelegate,
                        public ViewListenerAdapter
{
public:
	Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override
	{
		// The match is case-sensitive, so "Editor" gets null, as the test checks.
		return name && std::string (name) == "editor" ? new ShapeEditor (this, "view", "editor.uidesc") : nullptr;
	}
	IController* createSubController (UTF8StringPtr, const IUIDescription*, VST3Editor*) override
	{
		return new ShapeSubController (this);
	}
	// Only a view held in one of the three slots is unregistered and cleared; any other view is
	// ignored.
	void viewRemoved (CView* view) override
	{
		int found = -1;
		// found takes the first matching slot. The index order, 0 keyMenu, 1 keyPanel, 2
		// generateButton, is the same one clear uses.
		forEachRef ([&] (int i, CView* ref) {
			if (found < 0 && ref == view)
				found = i;
		});
		if (found >= 0)
		{
			view->unregisterViewListener (this);
			clear (found);
		}
	}
	// Clears all three slots without unregistering any listener.
	void editorDestroyed (Steinberg::Vst::EditorView*) override
	{
		for (int i = 0; i < 3; ++i)
			clear (i);
	}
	// Called from verifyView for each view the sub-controller sees. Dispatch is by type through an
	// else-if chain, so a menu is never tested as a container.
	void registerView (CView* view, const UIAttributes& attributes)
	{
		if (auto menu = dynamic_cast<COptionMenu*> (view))
		{
			if (static_cast<CControl*> (menu)->getTag () == 1005)
			{
				keyMenu = menu;
				view->registerViewListener (this);
				// These three entries are why the test expects getNbEntries to be 3.
				for (auto key : {"C", "C#", "D"})
					keyMenu->addEntry (key, -1, CMenuItem::kNoFlags);
			}
		}
		else if (auto container = dynamic_cast<CViewContainer*> (view))
		{
			// hasAttribute guards the dereference, since getAttributeValue answers a pointer that
			// is null when the attribute is absent.
			if (attributes.hasAttribute ("uidesc-label") && *attributes.getAttributeValue ("uidesc-label") == "Key Panel")
			{
				keyPanel = container;
				view->registerViewListener (this);
			}
		}
		else if (auto button = dynamic_cast<CTextButton*> (view))
		{
			if (button->getTag () == 1000)
			{
				generateButton = button;
				view->registerViewListener (this);
			}
		}
	}
	void handleControlEndEdit (CControl* control) { endedTags.push_back (control->getTag ()); }

	COptionMenu* keyMenu {nullptr};
	CViewContainer* keyPanel {nullptr};
	CTextButton* generateButton {nullptr};
	std::vector<int32_t> endedTags;

private:
	template <typename F>
	void forEachRef (F f)
	{
		CView* views[] = {keyMenu, keyPanel, generateButton};
		for (int i = 0; i < 3; ++i)
			f (i, views[i]);
	}
	// Any index other than 0 or 1 clears generateButton.
	void clear (int i)
	{
		if (i == 0)
			keyMenu = nullptr;
		else if (i == 1)
			keyPanel = nullptr;
		else
			generateButton = nullptr;
	}
};

void ShapeSubController::controlEndEdit (CControl* control)
{
	controller->handleControlEndEdit (control);
}

CView* ShapeSubController::verifyView (CView* view, const UIAttributes& attributes, const IUIDescription*)
{
	controller->registerView (view, attributes);
	return view;
}

// The inner container carries the sub-controller attribute. The test expects the panel and both
// views inside it to reach registerView through ShapeSubController.
const char* kShapeDescription = R"(<vstgui-ui-description version="1">
  <control-tags><control-tag name="Generate" tag="1000"/><control-tag name="Key" tag="1005"/></control-tags>
  <colors><color name="Link" rgba="#0000ffff"/><color name="Hover" rgba="#ff0000ff"/></colors>
  <template name="view" class="CViewContainer" size="200, 100">
    <view class="CViewContainer" sub-controller="Messages" uidesc-label="Key Panel" origin="0, 0" size="200, 100">
      <view class="HoverButton" control-tag="Generate" title="Generate" text-color="Link"
            text-color-highlighted="Hover" origin="10, 10" size="80, 20"/>
      <view class="COptionMenu" control-tag="Key" origin="100, 10" size="80, 20"/>
    </view>
  </template>
</vstgui-ui-description>)";

TEST (ControllerShape, RegistersViewsRunsCommandsAndForgetsViews)
{
	TestHelpers::TempResources resources;
	resources.write ("editor.uidesc", kShapeDescription);
	auto controller = new ShapeController;
	auto plugView = controller->createView ("editor");
	ASSERT_NE (plugView, nullptr);
	EXPECT_EQ (controller->createView ("Editor"), nullptr);
	auto editor = static_cast<ShapeEditor*> (plugView);

	// Built as the editor builds it when attached, into a frame in memory.
	TestHelpers::OffscreenFrame frame (200, 100);
	// Passing the editor as the controller is what lets the description reach createSubController
	// on ShapeController.
	frame->addView (editor->getUIDescription ()->createView ("view", editor));
	ASSERT_TRUE (controller->keyMenu && controller->keyPanel && controller->generateButton);
	EXPECT_EQ (controller->keyMenu->getNbEntries (), 3);
	auto hover = dynamic_cast<HoverButton*> (controller->generateButton);
	ASSERT_NE (hover, nullptr);
	EXPECT_EQ (hover->getTextColor (), CColor (0, 0, 255));

	// 20,20 lies inside the button (10,10 to 90,30), so the move enters it and the text turns
	// Hover red.
	frame.move (20, 20);
	EXPECT_EQ (hover->getTextColor (), CColor (255, 0, 0));
	// One click on the kick-style button ends one edit, recorded through controlEndEdit as tag
	// 1000.
	frame.click (20, 20);
	// 150,80 is outside the button, so it exits and returns to Link blue.
	frame.move (150, 80);
	EXPECT_EQ (hover->getTextColor (), CColor (0, 0, 255));
	EXPECT_EQ (controller->endedTags, std::vector<int32_t> {1000});

	// Removing the views from an attached frame sends viewRemoved to the registered listener,
	// which clears every slot.
	frame->removeAll ();
	EXPECT_EQ (controller->keyMenu, nullptr);
	EXPECT_EQ (controller->keyPanel, nullptr);
	EXPECT_EQ (controller->generateButton, nullptr);
	// Both objects began with the single reference from new, which these calls give back.
	plugView->release ();
	controller->release ();
}

} // namespace
