// A view that holds child views, positioned in its own coordinates (its top-left corner is 0, 0).
// It owns one reference to each child, draws its background and its visible children with its
// alpha applied to them, and passes mouse events to the topmost child under the mouse.
#pragma once

#include "ccolor.h"
#include "cview.h"

#include <vector>

namespace VSTGUI {

class CViewContainer : public CView
{
public:
	explicit CViewContainer (const CRect& size);
	~CViewContainer () noexcept override;

	/** Takes over the creation reference of view; it is drawn above the earlier children,
	    or below pBefore. Answers false (keeping no reference) for a view that has a parent. */
	virtual bool addView (CView* view, CView* pBefore = nullptr);
	/** Removes view; withForget gives up the container's reference. */
	virtual bool removeView (CView* view, bool withForget = true);
	virtual bool removeAll (bool withForget = true);
	uint32_t getNbViews () const { return static_cast<uint32_t> (children.size ()); }
	CView* getView (uint32_t index) const;
	bool isChild (CView* view) const;
	/** The topmost visible child under where (this container's coordinates), or nullptr. */
	CView* getViewAt (const CPoint& where) const;

	virtual void setBackgroundColor (const CColor& color);
	const CColor& getBackgroundColor () const { return backgroundColor; }

	// CView
	void drawRect (CDrawContext* context, const CRect& updateRect) override;
	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;
	bool attached (CView* parent) override;
	bool removed (CView* parent) override;
	CViewContainer* asViewContainer () override { return this; }

	/** A child asks for rect (in this container's coordinates) to be drawn. */
	virtual void invalidChildRect (const CRect& rect);

	template <typename F>
	void forEachChild (F f) const
	{
		for (auto* child : std::vector<CView*> (children))
			f (child);
	}

protected:
	/** Draws the background into rect (this container's coordinates). */
	virtual void drawBackgroundRect (CDrawContext* context, const CRect& rect);

	std::vector<CView*> children;
	CView* mouseDownView {nullptr};

private:
	CColor backgroundColor {kBlackCColor};
};

} // namespace VSTGUI
