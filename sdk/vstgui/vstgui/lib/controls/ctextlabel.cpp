/*
 * Stores a label's text, shows it through getDisplayText, and redraws only when the text changes.
 */
#include "ctextlabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel (const CRect& size, UTF8StringPtr text, CBitmap* background, int32_t style)
: CParamDisplay (size, background, style), text (text)
{
}

void CTextLabel::setText (const UTF8String& newText)
{
	if (text == newText)
		return;
	text = newText;
	setDirty (true);
}

} // namespace VSTGUI
