/*
 * Draws a titled button over a vertical gradient and handles each press as one edit. The value at
 * the press is kept, and while the pointer is inside the view the opposite state is shown. The
 * release reports any change, and in kick style the value then returns to the minimum. Setters
 * redraw at once through invalid.
 */
#include "ctextbutton.h"

#include "../cdrawcontext.h"

namespace VSTGUI {

CTextButton::CTextButton (const CRect& size, IControlListener* listener, int32_t tag,
                          UTF8StringPtr title, Style style)
: CControl (size, listener, tag), title (title), font (kSystemFont), style (style)
{
	// The default gradients run from light grey to mid grey, with a darker pair for the pressed
	// state.
	gradient = owned (CGradient::create (0., 1., CColor (220, 220, 220, 255), CColor (180, 180, 180, 255)));
	gradientHighlighted =
	    owned (CGradient::create (0., 1., CColor (180, 180, 180, 255), CColor (100, 100, 100, 255)));
}

void CTextButton::setTitle (const UTF8String& newTitle)
{
	title = newTitle;
	invalid ();
}

void CTextButton::setFont (CFontRef newFont)
{
	font = newFont;
	invalid ();
}

void CTextButton::setTextColor (const CColor& color)
{
	textColor = color;
	invalid ();
}

void CTextButton::setTextColorHighlighted (const CColor& color)
{
	textColorHighlighted = color;
	invalid ();
}

void CTextButton::setGradient (CGradient* g)
{
	gradient = g;
	invalid ();
}

void CTextButton::setGradientHighlighted (CGradient* g)
{
	gradientHighlighted = g;
	invalid ();
}

void CTextButton::setFrameColor (const CColor& color)
{
	frameColor = color;
	invalid ();
}

void CTextButton::setFrameColorHighlighted (const CColor& color)
{
	frameColorHighlighted = color;
	invalid ();
}

void CTextButton::setFrameWidth (CCoord width)
{
	frameWidth = width;
	invalid ();
}

void CTextButton::setRoundRadius (CCoord radius)
{
	roundRadius = radius;
	invalid ();
}

void CTextButton::setStyle (Style newStyle)
{
	style = newStyle;
	invalid ();
}

void CTextButton::setTextAlignment (CHoriTxtAlign align)
{
	textAlignment = align;
	invalid ();
}

bool CTextButton::getFocusRect (CRect& outRect)
{
	outRect = size;
	return true;
}

void CTextButton::draw (CDrawContext* context)
{
	// The pressed look is used for any value above 0.5.
	const bool highlight = value > 0.5f;
	if (gradient && gradientHighlighted)
	{
		CRect r (size);
		CGradient* g = highlight ? gradientHighlighted : gradient;
		// The gradient runs from the top edge to the bottom edge.
		context->fillLinearGradient (r, roundRadius, *g, r.getTopLeft (), r.getBottomLeft ());
		if (frameWidth > 0.)
		{
			context->setLineWidth (frameWidth);
			context->setFrameColor (highlight ? frameColorHighlighted : frameColor);
			context->drawRoundRect (r, roundRadius, kDrawStroked);
		}
	}
	if (!title.empty () && font)
	{
		CRect textRect (size);
		// Insetting by half the corner radius on each side keeps the text off the rounded corners:
		// radius 6 leaves 3 pixels.
		textRect.inset (roundRadius / 2., 0.);
		context->setFont (font);
		context->setFontColor (highlight ? textColorHighlighted : textColor);
		context->drawString (title, textRect, textAlignment);
	}
	setDirty (false);
}

CMouseEventResult CTextButton::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	entryState = value;
	beginEdit ();
	// onMouseMoved acts only while editing, so beginEdit comes first; this call shows the pressed
	// state at once.
	onMouseMoved (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseMoved (CPoint& where, const CButtonState&)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	float newValue = entryState;
	if (size.pointInside (where))
		newValue = entryState > getMin () ? getMin () : getMax ();
	if (newValue != value)
	{
		value = newValue;
		invalid ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp (CPoint&, const CButtonState&)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	// A release outside leaves value equal to entryState and notifies nothing.
	if (value != entryState)
	{
		valueChanged ();
		if (style == kKickStyle)
		{
			value = getMin ();
			valueChanged ();
		}
		invalid ();
	}
	endEdit ();
	return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel ()
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	// Restores the press-time state without telling the listener.
	value = entryState;
	invalid ();
	endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
