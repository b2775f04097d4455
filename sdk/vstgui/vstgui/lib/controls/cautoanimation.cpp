/*
 * Implements the animation control: the index current picks a vertical slice of the background
 * bitmap, and value follows it across the control's range. updateTimer runs after every change
 * that affects animation, including open and close, attach and remove, image count, height, time
 * and background, and it creates, retunes or drops the timer. The timer calls nextPixmap, which
 * wraps from the last image back to the first.
 */
#include "cautoanimation.h"

#include "../cbitmap.h"
#include "../cdrawcontext.h"
#include "../cframe.h"
#include "../cvstguitimer.h"

#include <cmath>

namespace VSTGUI {

CAutoAnimation::CAutoAnimation (const CRect& size, IControlListener* listener, int32_t tag,
                                CBitmap* background, const CPoint& offset)
: CControl (size, listener, tag, background), offset (offset), heightOfOneImage (size.getHeight ())
{
}

CAutoAnimation::~CAutoAnimation () noexcept = default;

int32_t CAutoAnimation::getNumSubPixmaps () const
{
	if (subPixmaps > 0)
		return subPixmaps;
	if (!getBackground () || heightOfOneImage <= 0.)
		return 0;
	// With a bitmap 200 tall and images 48 tall, floor(4.17) gives 4 images and the leftover rows
	// are ignored.
	return static_cast<int32_t> (std::floor (getBackground ()->getHeight () / heightOfOneImage));
}

void CAutoAnimation::setNumSubPixmaps (int32_t count)
{
	subPixmaps = count;
	updateTimer ();
}

void CAutoAnimation::setHeightOfOneImage (CCoord height)
{
	heightOfOneImage = height;
	updateTimer ();
	setDirty (true);
}

void CAutoAnimation::setAnimationTime (uint32_t ms)
{
	animationTime = ms;
	updateTimer ();
}

void CAutoAnimation::setBackground (CBitmap* background)
{
	CControl::setBackground (background);
	updateTimer ();
}

bool CAutoAnimation::isAnimationRunning () const
{
	return timer && timer->isRunning ();
}

void CAutoAnimation::updateTimer ()
{
	// More than one image is needed, so a single image never animates.
	const bool run = windowOpened && isAttached () && getFrame () && animationTime > 0 &&
	                 getNumSubPixmaps () > 1;
	if (!run)
	{
		timer = nullptr;
		return;
	}
	// A timer on the same frame only gets the new time; otherwise a new timer replaces it.
	if (timer && timer->getFrame () == getFrame ())
	{
		timer->setFireTime (animationTime);
		return;
	}
	timer = owned (new CVSTGUITimer ([this] (CVSTGUITimer*) { nextPixmap (); }, animationTime,
	                                 getFrame (), true));
}

void CAutoAnimation::openWindow ()
{
	if (windowOpened)
		return;
	windowOpened = true;
	current = 0;
	// Opening restarts from the first image at the minimum value.
	setValue (getMin ());
	updateTimer ();
	invalid ();
}

void CAutoAnimation::closeWindow ()
{
	if (!windowOpened)
		return;
	windowOpened = false;
	updateTimer ();
	invalid ();
}

void CAutoAnimation::nextPixmap ()
{
	const int32_t count = getNumSubPixmaps ();
	if (count <= 0)
		return;
	// With 4 images and a range of 0..1, image 1 gives a value of 1/3, and image 3 wraps to 0 with
	// a value of 0.
	current = (current + 1) % count;
	value = count > 1 ? getMin () + getRange () * current / static_cast<float> (count - 1) : getMin ();
	invalid ();
}

void CAutoAnimation::previousPixmap ()
{
	const int32_t count = getNumSubPixmaps ();
	if (count <= 0)
		return;
	// Adding count before subtracting keeps the index from going negative: with 4 images, 0 steps
	// back to 3.
	current = (current + count - 1) % count;
	value = count > 1 ? getMin () + getRange () * current / static_cast<float> (count - 1) : getMin ();
	invalid ();
}

void CAutoAnimation::draw (CDrawContext* context)
{
	if (windowOpened && getBackground ())
		context->drawBitmap (getBackground (), size,
		                     CPoint (offset.x, offset.y + current * heightOfOneImage));
	setDirty (false);
}

bool CAutoAnimation::attached (CView* parent)
{
	if (!CControl::attached (parent))
		return false;
	updateTimer ();
	return true;
}

bool CAutoAnimation::removed (CView* parent)
{
	// The timer is dropped before the base removal, so it cannot fire for a detached view.
	timer = nullptr;
	return CControl::removed (parent);
}

} // namespace VSTGUI
