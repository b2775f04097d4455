/*
 * Draws a background, an optional frame and a text, taking the text from getDisplayText, which
 * subclasses replace. Style bits decide what is drawn. Each setter marks the view dirty; the
 * colour setters do so only when the colour changes.
 */
#include "cparamdisplay.h"

#include "../cdrawcontext.h"

#include <cstdio>

namespace VSTGUI {

CParamDisplay::CParamDisplay (const CRect& size, CBitmap* background, int32_t style)
: CControl (size, nullptr, -1, background), font (kNormalFontSmall), style (style)
{
	// The display takes no focus unless a subclass turns focus back on.
	setWantsFocus (false);
}

void CParamDisplay::setFont (CFontRef newFont)
{
	font = newFont;
	setDirty (true);
}

void CParamDisplay::setFontColor (const CColor& color)
{
	if (fontColor != color)
	{
		fontColor = color;
		setDirty (true);
	}
}

void CParamDisplay::setBackColor (const CColor& color)
{
	if (backColor != color)
	{
		backColor = color;
		setDirty (true);
	}
}

void CParamDisplay::setFrameColor (const CColor& color)
{
	if (frameColor != color)
	{
		frameColor = color;
		setDirty (true);
	}
}

void CParamDisplay::setHoriAlign (CHoriTxtAlign align)
{
	horiAlign = align;
	setDirty (true);
}

void CParamDisplay::setStyle (int32_t newStyle)
{
	style = newStyle;
	setDirty (true);
}

void CParamDisplay::setRoundRectRadius (CCoord radius)
{
	roundRectRadius = radius;
	setDirty (true);
}

void CParamDisplay::setFrameWidth (CCoord width)
{
	frameWidth = width;
	setDirty (true);
}

void CParamDisplay::setTextInset (const CPoint& inset)
{
	textInset = inset;
	setDirty (true);
}

std::string CParamDisplay::getDisplayText () const
{
	char text[32];
	// The value is shown with two decimals, so 0.5 shows as 0.50; longer output is cut to 31
	// characters.
	std::snprintf (text, sizeof (text), "%.2f", static_cast<double> (value));
	return text;
}

void CParamDisplay::drawBack (CDrawContext* context)
{
	const CCoord radius = (style & kRoundRectStyle) ? roundRectRadius : 0.;
	// A background bitmap takes precedence over the fill colour; transparency skips only the fill.
	if (getBackground ())
	{
		context->drawBitmap (getBackground (), size);
	}
	else if (!getTransparency ())
	{
		context->setFillColor (backColor);
		context->drawRoundRect (size, radius, kDrawFilled);
	}
	// The plain frame is left out for kNoFrame, k3DIn or k3DOut, and when the frame width is 0 or
	// less.
	if (!(style & (kNoFrame | k3DIn | k3DOut)) && frameWidth > 0.)
	{
		context->setFrameColor (frameColor);
		context->setLineWidth (frameWidth);
		context->drawRoundRect (size, radius, kDrawStroked);
	}
}

void CParamDisplay::drawPlatformText (CDrawContext* context, UTF8StringPtr text)
{
	if (style & kNoTextStyle)
		return;
	CRect textRect (size);
	textRect.inset (textInset.x, textInset.y);
	context->setFont (font);
	context->setFontColor (fontColor);
	context->drawString (text, textRect, horiAlign);
}

void CParamDisplay::draw (CDrawContext* context)
{
	// With kNoDrawStyle, nothing is drawn and the view stays dirty.
	if (style & kNoDrawStyle)
		return;
	drawBack (context);
	drawPlatformText (context, getDisplayText ().c_str ());
	setDirty (false);
}

} // namespace VSTGUI
