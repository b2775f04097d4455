/*
 * Base view: a rectangle in its parent's coordinates, plus state for attachment, visibility,
 * dirtiness, alpha and mouse use. attached and removed link the view to its parent and frame and
 * notify the registered listeners; size changes, mouse enabling and beforeDelete notify them too.
 * Redraw requests travel up through the parent container and are dropped while the view is
 * detached, hidden or without a parent. The mouse handlers answer not implemented.
 */
#include "cview.h"

#include "cdrawcontext.h"
#include "cframe.h"
#include "cviewcontainer.h"
#include "iviewlistener.h"
#include "../uidescription/icontroller.h"

#include <algorithm>

namespace VSTGUI {

CView::CView (const CRect& size) : size (size) {}

CView::~CView () noexcept
{
	// Children are gone by now; the controller created for this view goes with it.
	if (ownedController)
	{
		// A controller with a reference count is released through it; any other controller is
		// deleted.
		if (auto ref = dynamic_cast<IReference*> (ownedController))
			ref->forget ();
		else
			delete ownedController;
	}
}

void CView::beforeDelete ()
{
	forEachListener ([this] (IViewListener* l) { l->viewWillDelete (this); });
	// The list is cleared so no listener is called after it has been told of the deletion.
	listeners.clear ();
}

void CView::setOwnedController (IController* controller)
{
	ownedController = controller;
}

void CView::draw (CDrawContext* context)
{
	if (background)
		context->drawBitmap (background, size);
}

// The update rect is ignored and the whole view redraws.
void CView::drawRect (CDrawContext* context, const CRect& /*updateRect*/)
{
	draw (context);
}

void CView::setDirty (bool state)
{
	dirty = state;
}

void CView::invalid ()
{
	// The dirty flag is cleared because the view's area is passed up for redraw.
	dirty = false;
	invalidRect (size);
}

void CView::invalidRect (const CRect& rect)
{
	if (!attachedFlag || !visible || !parentView)
		return;
	if (auto container = parentView->asViewContainer ())
		container->invalidChildRect (rect);
}

void CView::setViewSize (const CRect& rect, bool invalidate)
{
	if (rect == size)
		return;
	CRect old = size;
	// The old area is invalidated before the size changes and the new one after, so both get
	// redrawn.
	if (invalidate)
		invalid ();
	size = rect;
	if (invalidate)
		invalid ();
	forEachListener ([&] (IViewListener* l) { l->viewSizeChanged (this, old); });
}

CPoint& CView::localToFrame (CPoint& point) const
{
	// Adds the origin of each ancestor up to, but not including, the frame: point (5, 5) in a
	// parent at (10, 20) that sits directly in the frame becomes (15, 25).
	for (auto v = parentView; v && v != parentFrame; v = v->parentView)
		point.offset (v->size.left, v->size.top);
	return point;
}

CPoint& CView::frameToLocal (CPoint& point) const
{
	for (auto v = parentView; v && v != parentFrame; v = v->parentView)
		point.offset (-v->size.left, -v->size.top);
	return point;
}

bool CView::hitTest (const CPoint& where, const CButtonState&)
{
	return size.pointInside (where);
}

void CView::setAlphaValue (float alpha)
{
	if (alpha == alphaValue)
		return;
	alphaValue = alpha;
	setDirty (true);
}

void CView::setVisible (bool state)
{
	if (visible == state)
		return;
	if (state)
	{
		// visible is set before invalid because invalidRect does nothing while hidden; for the
		// same reason, hiding invalidates first.
		visible = true;
		invalid ();
	}
	else
	{
		invalid ();
		visible = false;
	}
}

void CView::setMouseEnabled (bool state)
{
	if (mouseEnabled == state)
		return;
	mouseEnabled = state;
	forEachListener ([&] (IViewListener* l) { l->viewOnMouseEnabled (this, state); });
}

void CView::setTransparency (bool state)
{
	if (transparent == state)
		return;
	transparent = state;
	setDirty (true);
}

void CView::setBackground (CBitmap* bitmap)
{
	background = bitmap;
	setDirty (true);
}

CMouseEventResult CView::onMouseDown (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseCancel ()
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited (CPoint&, const CButtonState&)
{
	return kMouseEventNotImplemented;
}

bool CView::attached (CView* parent)
{
	// A second attach, or one with no parent, is refused and changes nothing.
	if (attachedFlag || !parent)
		return false;
	parentView = parent;
	parentFrame = parent->getFrame ();
	attachedFlag = true;
	forEachListener ([this] (IViewListener* l) { l->viewAttached (this); });
	return true;
}

bool CView::removed (CView* /*parent*/)
{
	if (!attachedFlag)
		return false;
	// The frame hears of the removal before the listeners do, while the parent links are still
	// set.
	if (parentFrame)
		parentFrame->onViewRemoved (this);
	forEachListener ([this] (IViewListener* l) { l->viewRemoved (this); });
	attachedFlag = false;
	parentView = nullptr;
	parentFrame = nullptr;
	return true;
}

void CView::registerViewListener (IViewListener* listener)
{
	// A null or already registered listener is ignored.
	if (listener && std::find (listeners.begin (), listeners.end (), listener) == listeners.end ())
		listeners.push_back (listener);
}

void CView::unregisterViewListener (IViewListener* listener)
{
	listeners.erase (std::remove (listeners.begin (), listeners.end (), listener), listeners.end ());
}

} // namespace VSTGUI
