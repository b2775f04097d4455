// A text shown in a font and colour over a background.
#pragma once

#include "cparamdisplay.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay
{
public:
	CTextLabel (const CRect& size, UTF8StringPtr text = nullptr, CBitmap* background = nullptr,
	            int32_t style = 0);

	/** Sets the text (UTF-8) and marks the label dirty. */
	virtual void setText (const UTF8String& text);
	const UTF8String& getText () const { return text; }

protected:
	std::string getDisplayText () const override { return text.getString (); }

private:
	UTF8String text;
};

} // namespace VSTGUI
