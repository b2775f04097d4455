/*
 * Implements the root view. It owns the platform frame, collects invalid areas and paints them at
 * idle, tracks the views under the mouse, and forwards timers to the platform frame. Views report
 * invalid areas through invalidChildRect, which merges overlapping ones; idle then turns dirty
 * views into invalid areas and hands the list to the platform frame's paint. Platform mouse events
 * enter through the platformOn… methods, which hold a reference to the frame, and go to the modal
 * view if one is set, otherwise to the container. mouseViews holds the hovered path from the
 * outermost view inward and is rebuilt after moves and releases, sending exit and enter calls for
 * the views that differ.
 */
#include "cframe.h"

#include "cdrawcontext.h"
#include "cvstguitimer.h"

#include <algorithm>

namespace VSTGUI {

namespace {
// More areas than this are drawn as their union.
constexpr size_t kMaxInvalidRects = 16;
} // namespace

CFrame::CFrame (const CRect& size, VSTGUIEditorInterface* editor) : CViewContainer (size), editor (editor)
{
	// The frame is its own parentFrame and is marked attached from the start.
	attachedFlag = true;
	parentFrame = this;
}

CFrame::~CFrame () noexcept
{
	mouseViews.clear ();
	modalView = nullptr;
	removeAll ();
	// The loop runs over a copy, so it stays valid even if the list changes during frameClosed.
	for (auto* t : std::vector<CVSTGUITimer*> (timers))
	{
		if (platformFrame && t->isRunning ())
			platformFrame->stopTimer (t->asPlatformTimer ());
		t->frameClosed ();
	}
	timers.clear ();
	platformFrame.reset ();
	attachedFlag = false;
}

bool CFrame::open (void* systemWindow, PlatformType type, IPlatformFrameConfig* config)
{
	// open fails if the frame is already open or if the platform frame cannot be created.
	if (platformFrame)
		return false;
	platformFrame =
	    createPlatformFrame (this, CRect (0, 0, getWidth (), getHeight ()), systemWindow, type, config);
	if (!platformFrame)
		return false;
	// timerStateChanged does nothing while no platform frame exists, so timers that were started
	// before open are started here.
	for (auto* t : timers)
	{
		if (t->isRunning ())
			platformFrame->startTimer (t->asPlatformTimer (), t->getFireTime ());
	}
	// The whole frame is invalidated, so the first idle paints everything.
	invalidRect (size);
	return true;
}

void CFrame::close ()
{
	// Views under the mouse get their exit call and the modal view is removed before all views go.
	clearMouseViews (CPoint (), 0);
	setModalView (nullptr);
	removeAll ();
	for (auto* t : std::vector<CVSTGUITimer*> (timers))
	{
		if (platformFrame && t->isRunning ())
			platformFrame->stopTimer (t->asPlatformTimer ());
		t->frameClosed ();
	}
	timers.clear ();
	invalidRects.clear ();
	platformFrame.reset ();
	editor = nullptr;
	// Gives up the creator's reference; inside a platformOn… handler, that handler's guard keeps
	// the frame alive until it returns.
	forget ();
}

void CFrame::collectDirtyViews (CView* view)
{
	if (!view->isVisible ())
		return;
	// Dirty views become invalid areas; the early return above skips invisible views together with
	// their whole subtrees.
	if (view->isDirty ())
		view->invalid ();
	if (auto container = view->asViewContainer ())
	{
		container->forEachChild ([this] (CView* child) { collectDirtyViews (child); });
	}
}

void CFrame::idle ()
{
	collectDirtyViews (this);
	if (invalidRects.empty () || !platformFrame)
		return;
	// The list is moved out before painting, so areas invalidated during paint collect for the
	// next idle.
	auto rects = std::move (invalidRects);
	invalidRects.clear ();
	platformFrame->paint (rects);
}

bool CFrame::setSize (CCoord width, CCoord height)
{
	setViewSize (CRect (0, 0, width, height));
	return true;
}

void CFrame::setViewSize (const CRect& rect, bool invalidate)
{
	CRect r (rect);
	// The frame's origin is always 0,0; only the size is taken from rect.
	r.moveTo (0, 0);
	CViewContainer::setViewSize (r, invalidate);
	if (platformFrame)
		platformFrame->setSize (r);
	invalidRect (r);
}

CRenderedImage CFrame::render ()
{
	CRenderedImage image (static_cast<int> (getWidth ()), static_cast<int> (getHeight ()));
	{
		// The context has its own block, so its destructor restores the graphics before the image
		// is returned.
		CDrawContext context (image);
		platformDrawRect (&context, CRect (0, 0, getWidth (), getHeight ()));
	}
	return image;
}

void CFrame::invalidRect (const CRect& rect)
{
	invalidChildRect (rect);
}

void CFrame::invalidChildRect (const CRect& rect)
{
	CRect r (rect);
	// The area is clipped to the frame, and an area lying wholly outside it is dropped.
	r.bound (CRect (0, 0, getWidth (), getHeight ()));
	if (r.isEmpty ())
		return;
	// Merge with every overlapping area until none overlaps.
	for (bool merged = true; merged;)
	{
		// Each merge restarts the scan because the grown area may now reach areas checked earlier:
		// with areas (0,0,10,10) and (20,0,30,10), a new (5,0,25,10) takes in the first, then the
		// second, and ends as one area (0,0,30,10).
		merged = false;
		for (auto it = invalidRects.begin (); it != invalidRects.end (); ++it)
		{
			if (it->rectOverlap (r))
			{
				r.unite (*it);
				invalidRects.erase (it);
				merged = true;
				// erase invalidates the iterator, so the scan must stop here.
				break;
			}
		}
	}
	invalidRects.push_back (r);
	// After merging, no stored areas overlap; a 17th separate area collapses the whole list into
	// its single union.
	if (invalidRects.size () > kMaxInvalidRects)
	{
		CRect all;
		for (const auto& i : invalidRects)
			all.unite (i);
		invalidRects.assign (1, all);
	}
}

void CFrame::platformDrawRect (CDrawContext* context, const CRect& rect)
{
	context->saveGlobalState ();
	// The frame's own alpha becomes the global alpha for the whole tree.
	context->setGlobalAlpha (getAlphaValue ());
	drawRect (context, rect);
	context->restoreGlobalState ();
}

void CFrame::setModalView (CView* view)
{
	if (view == modalView)
		return;
	if (modalView)
	{
		// modalView is cleared before removal, so input is no longer routed to the view being
		// removed.
		CView* old = modalView;
		modalView = nullptr;
		removeView (old);
	}
	if (view)
	{
		// The reference is taken before addView; if adding fails it is released again and no modal
		// view remains.
		view->remember ();
		if (!addView (view))
		{
			view->forget ();
			return;
		}
		modalView = view;
	}
	// The hover path is reset because the modal view changes which views can be hit.
	clearMouseViews (CPoint (), 0);
}

CMouseEventResult CFrame::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	buttonDown = true;
	if (modalView)
	{
		// Keeps the modal view alive even if its handler ends the modal state and so removes it.
		SharedPointer<CView> guard (modalView);
		// The handler gets a copy, so it cannot change the caller's point.
		CPoint p (where);
		modalView->onMouseDown (p, buttons);
		return kMouseEventHandled;
	}
	return CViewContainer::onMouseDown (where, buttons);
}

CMouseEventResult CFrame::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	// The release of a cancelled press ends nothing: on an open list it would choose an entry.
	const bool pressed = buttonDown;
	// A cancel has already cleared buttonDown, so the release that follows is reported as not
	// handled and only updates the hover path.
	buttonDown = false;
	CMouseEventResult result = kMouseEventNotHandled;
	if (pressed)
	{
		if (modalView)
		{
			SharedPointer<CView> guard (modalView);
			CPoint p (where);
			modalView->onMouseUp (p, buttons);
			result = kMouseEventHandled;
		}
		else
		{
			result = CViewContainer::onMouseUp (where, buttons);
		}
	}
	updateMouseViews (where, 0);
	return result;
}

CMouseEventResult CFrame::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (modalView)
	{
		SharedPointer<CView> guard (modalView);
		CPoint p (where);
		modalView->onMouseMoved (p, buttons);
		return kMouseEventHandled;
	}
	// While a view tracks a press, moves go to the container; the hover path changes only when no
	// button is held.
	if (mouseDownView)
		return CViewContainer::onMouseMoved (where, buttons);
	if (!buttonDown)
		updateMouseViews (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CFrame::onMouseExited (CPoint& where, const CButtonState& buttons)
{
	if (!buttonDown)
		clearMouseViews (where, buttons);
	return kMouseEventHandled;
}

CMouseEventResult CFrame::onMouseCancel ()
{
	// A cancel without a press is reported as not handled.
	if (!buttonDown)
		return kMouseEventNotHandled;
	buttonDown = false;
	// A press on a pop-up list begins no edit: the list stays open for the next click.
	if (modalView)
		return kMouseEventHandled;
	return CViewContainer::onMouseCancel ();
}

// A host may close the editor from inside the views' handling of an event (at the end of an
// edit, say), and close gives up the frame's last reference: the frame holds one of its own until
// the event has been handled.
CMouseEventResult CFrame::platformOnMouseDown (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	return onMouseDown (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	return onMouseUp (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	return onMouseMoved (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseExited (CPoint& where, const CButtonState& buttons)
{
	SharedPointer<CFrame> guard (this);
	return onMouseExited (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseCancel ()
{
	SharedPointer<CFrame> guard (this);
	return onMouseCancel ();
}

void CFrame::updateMouseViews (const CPoint& where, const CButtonState& buttons)
{
	std::vector<CView*> path;
	CPoint p (where);
	CViewContainer* container = this;
	while (container)
	{
		CView* hit = nullptr;
		// Children are tested from the highest index down; while a modal view is shown, only that
		// view is tested at the frame level.
		for (auto i = container->getNbViews (); i-- > 0;)
		{
			CView* child = container->getView (i);
			if (modalView && container == this && child != modalView)
				continue;
			if (child->isVisible () && child->getMouseEnabled () && child->hitTest (p, buttons))
			{
				hit = child;
				break;
			}
		}
		if (!hit)
			break;
		path.push_back (hit);
		container = hit->asViewContainer ();
		// The point is converted into the hit container's coordinates for the next level.
		if (container)
			p.offset (-hit->getViewSize ().left, -hit->getViewSize ().top);
	}
	auto contains = [] (const auto& list, CView* v) {
		return std::any_of (list.begin (), list.end (), [v] (const auto& e) { return e == v; });
	};
	// Exits go innermost first and enters outermost first; views that are no longer attached get
	// neither call.
	auto old = mouseViews;
	mouseViews.clear ();
	for (auto* v : path)
		mouseViews.emplace_back (v);
	for (auto it = old.rbegin (); it != old.rend (); ++it)
	{
		if (!contains (path, *it) && (*it)->isAttached ())
		{
			CPoint w (where);
			(*it)->frameToLocal (w);
			(*it)->onMouseExited (w, buttons);
		}
	}
	for (auto* v : path)
	{
		if (!contains (old, v) && v->isAttached ())
		{
			CPoint w (where);
			v->frameToLocal (w);
			v->onMouseEntered (w, buttons);
		}
	}
}

void CFrame::clearMouseViews (const CPoint& where, const CButtonState& buttons)
{
	// Every hovered view is exited, innermost first, skipping views that are no longer attached.
	auto old = std::move (mouseViews);
	mouseViews.clear ();
	for (auto it = old.rbegin (); it != old.rend (); ++it)
	{
		if ((*it)->isAttached ())
		{
			CPoint w (where);
			(*it)->frameToLocal (w);
			(*it)->onMouseExited (w, buttons);
		}
	}
}

void CFrame::onViewRemoved (CView* view)
{
	// Keeps a removed view out of the hover path and out of the modal slot, so no later event
	// reaches it.
	mouseViews.erase (std::remove_if (mouseViews.begin (), mouseViews.end (),
	                                  [view] (const auto& v) { return v == view; }),
	                  mouseViews.end ());
	if (modalView == view)
		modalView = nullptr;
}

void CFrame::registerTimer (CVSTGUITimer* timer)
{
	timers.push_back (timer);
}

void CFrame::unregisterTimer (CVSTGUITimer* timer)
{
	// The platform timer is stopped before the frame stops tracking the timer.
	if (platformFrame)
		platformFrame->stopTimer (timer->asPlatformTimer ());
	timers.erase (std::remove (timers.begin (), timers.end (), timer), timers.end ());
}

void CFrame::timerStateChanged (CVSTGUITimer* timer)
{
	// Without a platform frame the change is only recorded, and open starts the timer if it is
	// running.
	if (!platformFrame)
		return;
	if (timer->isRunning ())
		platformFrame->startTimer (timer->asPlatformTimer (), timer->getFireTime ());
	else
		platformFrame->stopTimer (timer->asPlatformTimer ());
}

} // namespace VSTGUI
