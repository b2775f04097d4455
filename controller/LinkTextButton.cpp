/*
 * Swaps the title between hoverColor and linkColor as the mouse enters and leaves, without
 * consuming either event, so normal button handling still applies.
 */
#include "controller/LinkTextButton.h"

using namespace VSTGUI;

LinkTextButton::LinkTextButton (const CRect& size, IControlListener* listener, int32_t tag, UTF8StringPtr title,
                                Style style)
: CTextButton (size, listener, tag, title, style)
{
}

LinkTextButton::~LinkTextButton () noexcept = default;

CMouseEventResult LinkTextButton::onMouseEntered (CPoint& /*where*/, const CButtonState& /*buttons*/)
{
	setTextColor (hoverColor);
	// Only the look changes: the event stays unconsumed.
	return kMouseEventNotImplemented;
}

CMouseEventResult LinkTextButton::onMouseExited (CPoint& /*where*/, const CButtonState& /*buttons*/)
{
	// Exit always restores linkColor, whatever colour was shown before.
	setTextColor (linkColor);
	return kMouseEventNotImplemented;
}
