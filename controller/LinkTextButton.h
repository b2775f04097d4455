// A text button whose title changes colour while the mouse is over it, like a link. Built by the
// editor's sub-controllers from description nodes of class "LinkTextButton". UI thread only.
#pragma once

#include "vstgui/lib/controls/ctextbutton.h"

class LinkTextButton : public VSTGUI::CTextButton
{
public:
	LinkTextButton (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
	                VSTGUI::UTF8StringPtr title, Style style);
	~LinkTextButton () noexcept override;

	VSTGUI::CMouseEventResult onMouseEntered (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
	VSTGUI::CMouseEventResult onMouseExited (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

	/** The title's colour while the mouse is elsewhere, and while it is over the button. Set
	    directly; the button takes them up at the next enter or exit. */
	VSTGUI::CColor linkColor {VSTGUI::kWhiteCColor};
	VSTGUI::CColor hoverColor {VSTGUI::kWhiteCColor};
};
