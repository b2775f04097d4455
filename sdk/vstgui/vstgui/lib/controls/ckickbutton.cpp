/*
 * Draws a momentary button from a bitmap whose pressed image sits heightOfOneImage below the
 * released one, starting at offset. A press opens an edit and sets the value to the maximum while
 * the pointer is inside the view and to the minimum while it is outside. The release reports the
 * value, then returns it to the minimum and reports again; a cancel returns it to the minimum
 * without notifying.
 */
#include "ckickbutton.h"

#include "../cbitmap.h"
#include "../cdrawcontext.h"

namespace VSTGUI {

CKickButton::CKickButton (const CRect& size, IControlListener* listener, int32_t tag,
                          CBitmap* background, const CPoint& offset)
: CControl (size, listener, tag, background), offset (offset), heightOfOneImage (size.getHeight ())
{
}

void CKickButton::setHeightOfOneImage (CCoord height)
{
	heightOfOneImage = height;
	setDirty (true);
}

void CKickButton::draw (CDrawContext* context)
{
	CPoint where (offset.x, offset.y);
	// Pressed means any value above 0.5: with heightOfOneImage 20 and offset (0, 0), the bitmap is
	// read from y 20.
	if (value > 0.5f)
		where.y += heightOfOneImage;
	if (getBackground ())
		context->drawBitmap (getBackground (), size, where);
	setDirty (false);
}

CMouseEventResult CKickButton::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	beginEdit ();
	onMouseMoved (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved (CPoint& where, const CButtonState&)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	float newValue = size.pointInside (where) ? getMax () : getMin ();
	if (newValue != value)
	{
		value = newValue;
		invalid ();
	}
	return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp (CPoint&, const CButtonState&)
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	if (value > getMin ())
		valueChanged ();
	value = getMin ();
	valueChanged ();
	invalid ();
	endEdit ();
	return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseCancel ()
{
	if (!isEditing ())
		return kMouseEventNotHandled;
	value = getMin ();
	invalid ();
	endEdit ();
	return kMouseEventHandled;
}

} // namespace VSTGUI
