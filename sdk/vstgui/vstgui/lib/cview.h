// The base of every view. A view's size is given in its parent container's coordinates; it is
// drawn at the frame's next idle when it was made dirty (setDirty) or invalid (invalid).
// Views are reference counted: a container holds one reference to each child and the frame
// holds the tree, so whoever adds a new view hands its creation reference to the container.
#pragma once

#include "cbuttonstate.h"
#include "crect.h"
#include "vstguibase.h"
#include "vstguifwd.h"

#include <memory>
#include <vector>

namespace VSTGUI {

class CView : public CBaseObject
{
public:
	explicit CView (const CRect& size);
	~CView () noexcept override;
	CView (const CView&) = delete;
	CView& operator= (const CView&) = delete;

	// drawing
	virtual void draw (CDrawContext* context);
	/** Draws the part updateRect (in the parent's coordinates); views draw whole by default. */
	virtual void drawRect (CDrawContext* context, const CRect& updateRect);
	/** Marks the view for drawing at the frame's next idle. */
	virtual void setDirty (bool state = true);
	virtual bool isDirty () const { return dirty; }
	/** Asks for the whole view to be drawn at the frame's next idle. */
	virtual void invalid ();
	/** Asks for rect (in the parent's coordinates) to be drawn at the frame's next idle. */
	virtual void invalidRect (const CRect& rect);

	// geometry
	const CRect& getViewSize () const { return size; }
	virtual void setViewSize (const CRect& rect, bool invalidate = true);
	CCoord getWidth () const { return size.getWidth (); }
	CCoord getHeight () const { return size.getHeight (); }
	/** Frame coordinates of a point given in this view's parent coordinates, and back. */
	CPoint& localToFrame (CPoint& point) const;
	CPoint& frameToLocal (CPoint& point) const;
	/** Whether where (in the parent's coordinates) lies in the view. */
	virtual bool hitTest (const CPoint& where, const CButtonState& buttons = -1);

	// look and input
	virtual void setAlphaValue (float alpha);
	float getAlphaValue () const { return alphaValue; }
	virtual void setVisible (bool state);
	bool isVisible () const { return visible; }
	virtual void setMouseEnabled (bool state = true);
	bool getMouseEnabled () const { return mouseEnabled; }
	virtual void setTransparency (bool state);
	bool getTransparency () const { return transparent; }
	virtual void setWantsFocus (bool state) { wantsFocusFlag = state; }
	bool wantsFocus () const { return wantsFocusFlag; }
	virtual void setBackground (CBitmap* background);
	CBitmap* getBackground () const { return background; }

	// mouse; where is in the parent's coordinates
	virtual CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseCancel ();
	virtual CMouseEventResult onMouseEntered (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseExited (CPoint& where, const CButtonState& buttons);

	// the view tree
	/** Called when the view enters a frame's tree; parent is its container. */
	virtual bool attached (CView* parent);
	/** Called when the view leaves a frame's tree; tells the view listeners viewRemoved. */
	virtual bool removed (CView* parent);
	bool isAttached () const { return attachedFlag; }
	CView* getParentView () const { return parentView; }
	CFrame* getFrame () const { return parentFrame; }
	virtual CViewContainer* asViewContainer () { return nullptr; }

	void registerViewListener (IViewListener* listener);
	void unregisterViewListener (IViewListener* listener);

	/** The view keeps the sub-controller that a UI description created for it and deletes it
	    with itself. */
	void setOwnedController (IController* controller);
	IController* getOwnedController () const { return ownedController; }

protected:
	template <typename F>
	void forEachListener (F f);
	void beforeDelete () override;

	CRect size;

private:
	friend class CViewContainer;
	friend class CFrame;

	CView* parentView {nullptr};
	CFrame* parentFrame {nullptr};
	SharedPointer<CBitmap> background;
	std::vector<IViewListener*> listeners;
	IController* ownedController {nullptr};
	float alphaValue {1.f};
	bool visible {true};
	bool mouseEnabled {true};
	bool transparent {false};
	bool wantsFocusFlag {false};
	bool dirty {false};
	bool attachedFlag {false};
};

template <typename F>
void CView::forEachListener (F f)
{
	// A listener may unregister itself or another while being told.
	auto copy = listeners;
	for (auto* l : copy)
	{
		for (auto* live : listeners)
		{
			if (live == l)
			{
				f (l);
				break;
			}
		}
	}
}

} // namespace VSTGUI
