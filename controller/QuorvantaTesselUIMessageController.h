// The controller of the editor's views inside a container that names a sub-controller: it builds
// the LinkTextButtons, hands every view to the edit controller's registry and every end of an
// edit to its command handler. Created by the edit controller for each such container; the view
// built from the container owns it. UI thread only.
#pragma once

#include "controller/LinkTextButton.h"

#include "vstgui/lib/iviewlistener.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/iuidescription.h"
#include "vstgui/uidescription/uiattributes.h"

namespace Steinberg {
namespace Vst {

class EditorView;

template <typename Controller>
class QuorvantaTesselUIMessageController : public VSTGUI::IController, public VSTGUI::ViewListenerAdapter
{
public:
	/** controller: not owned, and outlives the editor's views. editor: the editor whose views
	    these are, only handed on to the controller. */
	QuorvantaTesselUIMessageController (Controller* controller, EditorView* editor)
	: controller (controller), editor (editor)
	{
	}
	~QuorvantaTesselUIMessageController () noexcept override = default;

	// Commands go out at the end of an edit only; values change nothing in the controller.
	void valueChanged (VSTGUI::CControl* /*control*/) override {}
	void controlBeginEdit (VSTGUI::CControl* /*control*/) override {}
	void controlEndEdit (VSTGUI::CControl* control) override { controller->handleControlEndEdit (control, editor); }

	/** A LinkTextButton for a node of that class; nullptr leaves every other node to the
	    description. */
	VSTGUI::CView* createView (const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* description) override;

	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription* /*description*/) override
	{
		controller->registerView (view, attributes, editor);
		return view;
	}

private:
	Controller* const controller;
	EditorView* const editor;
};

template <typename Controller>
VSTGUI::CView* QuorvantaTesselUIMessageController<Controller>::createView (const VSTGUI::UIAttributes& attributes,
                                                                          const VSTGUI::IUIDescription* description)
{
	using namespace VSTGUI;
	const std::string* className = attributes.getAttributeValue ("class");
	if (!className || *className != "LinkTextButton" || !description)
		return nullptr;

	auto text = [&] (const char* name) { return attributes.getAttributeValue (name); };
	auto is = [&] (const char* name, const char* word) {
		const std::string* value = text (name);
		return value && *value == word;
	};
	auto color = [&] (const char* name) {
		CColor c = kBlackCColor;
		if (const std::string* value = text (name))
			description->getColor (value->c_str (), c);
		return c;
	};
	auto gradient = [&] (const char* name) {
		const std::string* value = text (name);
		return value ? description->getGradient (value->c_str ()) : nullptr;
	};

	CPoint size, origin;
	attributes.getPointAttribute ("size", size);
	attributes.getPointAttribute ("origin", origin);
	const std::string* title = text ("title");
	const CColor textColor = color ("text-color");
	const CColor highlightedColor = color ("text-color-highlighted");
	const std::string* fontName = text ("font");
	CFontRef font = fontName ? description->getFont (fontName->c_str ()) : nullptr;
	const CHoriTxtAlign alignment = is ("text-alignment", "left")    ? kLeftText
	                                : is ("text-alignment", "right") ? kRightText
	                                                                 : kCenterText;
	const bool kick = !text ("kick-style") || is ("kick-style", "true");
	double frameWidth = 1.;
	attributes.getDoubleAttribute ("frame-width", frameWidth);
	CGradient* normal = gradient ("gradient");
	CGradient* highlighted = gradient ("gradient-highlighted");
	const std::string* tagName = text ("control-tag");
	const int32_t tag = tagName ? description->getTagForName (tagName->c_str ()) : -1;
	const bool wantsFocus = is ("wants-focus", "true");

	const CRect rect (origin.x, origin.y, origin.x + size.x, origin.y + size.y);
	auto button = new LinkTextButton (rect, this, tag, nullptr, CTextButton::kKickStyle);
	button->setFont (font);
	button->setTitle (title ? title->c_str () : "");
	button->setTextColor (textColor);
	button->linkColor = textColor;
	button->hoverColor = highlightedColor;
	button->setTextColorHighlighted (highlightedColor);
	button->setFrameWidth (frameWidth);
	button->setGradient (normal);
	button->setGradientHighlighted (highlighted);
	button->setTextAlignment (alignment);
	button->setWantsFocus (wantsFocus);
	button->setStyle (kick ? CTextButton::kKickStyle : CTextButton::kOnOffStyle);
	return button;
}

} // namespace Vst
} // namespace Steinberg
