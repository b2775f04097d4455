/*
 * Keeps children in drawing order: drawRect paints them first to last and mouse lookup walks last
 * to first, so the topmost child is asked first. Coordinates shift by the container's top-left
 * corner on the way down, and invalidChildRect shifts them back up. mouseDownView holds the child
 * that took a press, so moves, release and cancel go to it alone.
 */
#include "cviewcontainer.h"

#include "cdrawcontext.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer (const CRect& size) : CView (size) {}

CViewContainer::~CViewContainer () noexcept
{
	// Gives up each child's reference and tells attached children that they left.
	removeAll ();
}

bool CViewContainer::addView (CView* view, CView* pBefore)
{
	if (!view || view == this || view->getParentView () || isChild (view))
		return false;
	// A pBefore that is null or not a child makes find return end, so the view is appended and
	// drawn above all the others.
	auto pos = std::find (children.begin (), children.end (), pBefore);
	children.insert (pos, view);
	if (isAttached ())
	{
		view->attached (this);
		view->invalid ();
	}
	return true;
}

bool CViewContainer::removeView (CView* view, bool withForget)
{
	auto it = std::find (children.begin (), children.end (), view);
	if (it == children.end ())
		return false;
	// The invalid goes out while the view is still a child, so its area is redrawn through this
	// container.
	if (view->isAttached ())
		view->invalid ();
	children.erase (it);
	if (mouseDownView == view)
		mouseDownView = nullptr;
	if (view->isAttached ())
		view->removed (this);
	if (withForget)
		view->forget ();
	return true;
}

bool CViewContainer::removeAll (bool withForget)
{
	mouseDownView = nullptr;
	while (!children.empty ())
	{
		CView* view = children.front ();
		children.erase (children.begin ());
		if (view->isAttached ())
			view->removed (this);
		if (withForget)
			view->forget ();
	}
	return true;
}

CView* CViewContainer::getView (uint32_t index) const
{
	return index < children.size () ? children[index] : nullptr;
}

bool CViewContainer::isChild (CView* view) const
{
	return std::find (children.begin (), children.end (), view) != children.end ();
}

CView* CViewContainer::getViewAt (const CPoint& where) const
{
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		if ((*it)->isVisible () && (*it)->getViewSize ().pointInside (where))
			return *it;
	}
	return nullptr;
}

void CViewContainer::setBackgroundColor (const CColor& color)
{
	if (backgroundColor == color)
		return;
	backgroundColor = color;
	setDirty (true);
}

void CViewContainer::drawBackgroundRect (CDrawContext* context, const CRect& rect)
{
	if (getBackground ())
	{
		CRect all (0, 0, getWidth (), getHeight ());
		context->drawBitmap (getBackground (), all);
	}
	else if (!getTransparency ())
	{
		context->setFillColor (backgroundColor);
		context->drawRect (rect, kDrawFilled);
	}
}

void CViewContainer::draw (CDrawContext* context)
{
	drawRect (context, size);
}

void CViewContainer::drawRect (CDrawContext* context, const CRect& updateRect)
{
	// Example: size (10,20,110,220) and updateRect (0,0,50,50) give area (10,20,50,50), then
	// (0,0,40,30) once shifted into the container's own coordinates, matching the translated
	// context.
	CRect area (updateRect);
	area.bound (size);
	if (area.isEmpty ())
		return;
	context->saveGlobalState ();
	context->clipRect (area);
	context->translate (size.left, size.top);
	area.offset (-size.left, -size.top);
	drawBackgroundRect (context, area);
	for (auto* child : children)
	{
		if (!child->isVisible () || child->getAlphaValue () <= 0.f)
			continue;
		CRect childArea (area);
		childArea.bound (child->getViewSize ());
		if (childArea.isEmpty ())
			continue;
		context->saveGlobalState ();
		// Alpha multiplies down the tree: a container drawn at 0.5 with a child at 0.5 paints the
		// child at 0.25.
		context->setGlobalAlpha (context->getGlobalAlpha () * child->getAlphaValue ());
		context->clipRect (child->getViewSize ());
		child->drawRect (context, childArea);
		context->restoreGlobalState ();
	}
	context->restoreGlobalState ();
}

CMouseEventResult CViewContainer::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	CPoint local (where);
	local.offset (-size.left, -size.top);
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		CView* child = *it;
		if (!child->isVisible () || !child->getMouseEnabled () || !child->hitTest (local, buttons))
			continue;
		CPoint p (local);
		auto result = child->onMouseDown (p, buttons);
		// A child that declines lets the press fall through to the next child beneath it.
		if (result == kMouseEventNotImplemented || result == kMouseEventNotHandled)
			continue;
		// Only a plain handled result captures the child; other handled results are returned
		// without a capture.
		if (result == kMouseEventHandled)
			mouseDownView = child;
		return result;
	}
	return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	CView* view = mouseDownView;
	// Cleared before the call, with guard keeping the view alive, so a handler that removes its
	// own view does not free it mid-call.
	mouseDownView = nullptr;
	SharedPointer<CView> guard (view); // the handler may remove the view
	CPoint p (where);
	p.offset (-size.left, -size.top);
	view->onMouseUp (p, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	SharedPointer<CView> guard (mouseDownView);
	CPoint p (where);
	p.offset (-size.left, -size.top);
	auto result = mouseDownView->onMouseMoved (p, buttons);
	// The child may give up the capture; the move is reported handled either way.
	if (result == kMouseMoveEventHandledButDontNeedMoreEvents)
		mouseDownView = nullptr;
	return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseCancel ()
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	CView* view = mouseDownView;
	mouseDownView = nullptr;
	SharedPointer<CView> guard (view);
	view->onMouseCancel ();
	return kMouseEventHandled;
}

bool CViewContainer::attached (CView* parent)
{
	if (!CView::attached (parent))
		return false;
	// Iterates a copy, since a child's attached may add or remove views of this container.
	for (auto* child : std::vector<CView*> (children))
		child->attached (this);
	return true;
}

bool CViewContainer::removed (CView* parent)
{
	if (!isAttached ())
		return false;
	mouseDownView = nullptr;
	// Children leave before the container itself, the reverse of the order in attached.
	for (auto* child : std::vector<CView*> (children))
		child->removed (this);
	return CView::removed (parent);
}

void CViewContainer::invalidChildRect (const CRect& rect)
{
	CRect r (rect);
	// Example: a child rect (5,5,15,15) in a container at (100,50) becomes (105,55,115,65) in the
	// parent's coordinates, then is cut to the container's area.
	r.offset (size.left, size.top);
	r.bound (size);
	if (!r.isEmpty ())
		CView::invalidRect (r);
}

} // namespace VSTGUI
