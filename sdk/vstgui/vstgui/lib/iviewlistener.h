// Listeners told about changes of a view. ViewListenerAdapter leaves every notification empty.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI {

class IViewListener
{
public:
	virtual ~IViewListener () noexcept = default;

	virtual void viewSizeChanged (CView* view, const CRect& oldSize) = 0;
	/** The view entered a view tree that belongs to a frame. */
	virtual void viewAttached (CView* view) = 0;
	/** The view left a frame's view tree (removed from its parent while attached, or an
	    ancestor was). */
	virtual void viewRemoved (CView* view) = 0;
	virtual void viewLostFocus (CView* view) = 0;
	virtual void viewTookFocus (CView* view) = 0;
	/** The view is about to be deleted. */
	virtual void viewWillDelete (CView* view) = 0;
	virtual void viewOnMouseEnabled (CView* view, bool state) = 0;
};

class ViewListenerAdapter : public IViewListener
{
public:
	void viewSizeChanged (CView* /*view*/, const CRect& /*oldSize*/) override {}
	void viewAttached (CView* /*view*/) override {}
	void viewRemoved (CView* /*view*/) override {}
	void viewLostFocus (CView* /*view*/) override {}
	void viewTookFocus (CView* /*view*/) override {}
	void viewWillDelete (CView* /*view*/) override {}
	void viewOnMouseEnabled (CView* /*view*/, bool /*state*/) override {}
};

} // namespace VSTGUI
