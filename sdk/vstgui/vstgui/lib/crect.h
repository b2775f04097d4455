// A rectangle: left and top inside, right and bottom outside.
#pragma once

#include "cpoint.h"

#include <algorithm>

namespace VSTGUI {

// A plain value type with public edges; width is right minus left and height is bottom minus top,
// and nothing keeps them non-negative.
struct CRect
{
	constexpr CRect () = default;
	constexpr CRect (CCoord left, CCoord top, CCoord right, CCoord bottom)
	: left (left), top (top), right (right), bottom (bottom)
	{
	}
	// size holds width and height: origin (10, 20) with size (30, 40) gives right 40 and bottom
	// 60.
	constexpr CRect (const CPoint& origin, const CPoint& size)
	: left (origin.x), top (origin.y), right (origin.x + size.x), bottom (origin.y + size.y)
	{
	}

	CCoord getWidth () const { return right - left; }
	CCoord getHeight () const { return bottom - top; }
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	CPoint getTopLeft () const { return {left, top}; }
	CPoint getBottomLeft () const { return {left, bottom}; }
	CPoint getCenter () const { return {left + getWidth () / 2., top + getHeight () / 2.}; }
	CRect& setWidth (CCoord w)
	{
		right = left + w;
		return *this;
	}
	CRect& setHeight (CCoord h)
	{
		bottom = top + h;
		return *this;
	}
	CRect& setSize (const CPoint& s) { return setWidth (s.x).setHeight (s.y); }
	CRect& offset (CCoord dx, CCoord dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
		return *this;
	}
	CRect& offset (const CPoint& p) { return offset (p.x, p.y); }
	// Moves the rectangle without resizing it, so that left and top become x and y; originize
	// moves it to (0, 0).
	CRect& moveTo (CCoord x, CCoord y) { return offset (x - left, y - top); }
	CRect& originize () { return offset (-left, -top); }
	// Positive values shrink each side: a width of 100 inset by 10 becomes 80. Negative values
	// grow it, as extend does.
	CRect& inset (CCoord dx, CCoord dy)
	{
		left += dx;
		right -= dx;
		top += dy;
		bottom -= dy;
		return *this;
	}
	CRect& extend (CCoord dx, CCoord dy) { return inset (-dx, -dy); }
	bool isEmpty () const { return right <= left || bottom <= top; }
	bool pointInside (const CPoint& p) const
	{
		// A point on the right or bottom edge is outside: x equal to right fails the test.
		return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
	}
	bool rectOverlap (const CRect& r) const
	{
		// Rectangles that only share an edge do not overlap.
		return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
	}
	/** Intersection; empty rectangles collapse to a zero size at the clamped corner. */
	CRect& bound (const CRect& r)
	{
		left = std::max (left, r.left);
		top = std::max (top, r.top);
		// (0, 0, 10, 10) bound by (20, 0, 30, 10) gives left 20 and right max(20, 10) = 20, a zero
		// width.
		right = std::max (left, std::min (right, r.right));
		bottom = std::max (top, std::min (bottom, r.bottom));
		return *this;
	}
	CRect& unite (const CRect& r)
	{
		// An empty rectangle takes no part: an empty one is replaced by r, and an empty r changes
		// nothing.
		if (isEmpty ())
			return *this = r;
		if (r.isEmpty ())
			return *this;
		left = std::min (left, r.left);
		top = std::min (top, r.top);
		right = std::max (right, r.right);
		bottom = std::max (bottom, r.bottom);
		return *this;
	}
	bool operator== (const CRect& r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!= (const CRect& r) const { return !(*this == r); }

	CCoord left {0.};
	CCoord top {0.};
	CCoord right {0.};
	CCoord bottom {0.};
};

} // namespace VSTGUI
