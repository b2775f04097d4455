/*
 * Implements value clamping, tag change notices and nested edit reporting for controls, passing
 * each notice to the listener when one is set.
 */
#include "ccontrol.h"

#include <algorithm>

namespace VSTGUI {

CControl::CControl (const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
: CView (size), listener (listener), tag (tag)
{
	if (background)
		setBackground (background);
	setWantsFocus (true);
}

void CControl::setValue (float val)
{
	// The value is clamped: with a range of 0..1, 1.5 becomes 1, and an unchanged value does not
	// mark the control dirty.
	val = std::max (vmin, std::min (vmax, val));
	if (val != value)
	{
		value = val;
		setDirty (true);
	}
}

void CControl::setValueNormalized (float val)
{
	val = std::max (0.f, std::min (1.f, val));
	setValue (vmin + val * getRange ());
}

float CControl::getValueNormalized () const
{
	// A zero range gives 0 instead of dividing by zero.
	return getRange () == 0.f ? 0.f : (value - vmin) / getRange ();
}

void CControl::setTag (int32_t val)
{
	if (listener)
		listener->controlTagWillChange (this);
	tag = val;
	if (listener)
		listener->controlTagDidChange (this);
}

void CControl::beginEdit ()
{
	if (editing++ == 0 && listener)
		listener->controlBeginEdit (this);
}

void CControl::endEdit ()
{
	// An unmatched endEdit is ignored, so the counter never drops below zero.
	if (editing == 0)
		return;
	if (--editing == 0 && listener)
		listener->controlEndEdit (this);
}

void CControl::valueChanged ()
{
	if (listener)
		listener->valueChanged (this);
}

} // namespace VSTGUI
