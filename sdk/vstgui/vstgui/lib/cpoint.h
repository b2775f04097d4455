// A point in view coordinates.
#pragma once

#include "vstguibase.h"

namespace VSTGUI {

// A plain value type with public x and y, zero by default and compared exactly as floating values.
struct CPoint
{
	constexpr CPoint () = default;
	constexpr CPoint (CCoord x, CCoord y) : x (x), y (y) {}

	// Returns the point itself so calls can be chained; += and -= go through it.
	CPoint& offset (CCoord dx, CCoord dy)
	{
		x += dx;
		y += dy;
		return *this;
	}
	CPoint& operator+= (const CPoint& p) { return offset (p.x, p.y); }
	CPoint& operator-= (const CPoint& p) { return offset (-p.x, -p.y); }
	CPoint operator+ (const CPoint& p) const { return {x + p.x, y + p.y}; }
	CPoint operator- (const CPoint& p) const { return {x - p.x, y - p.y}; }
	bool operator== (const CPoint& p) const { return x == p.x && y == p.y; }
	bool operator!= (const CPoint& p) const { return !(*this == p); }

	CCoord x {0.};
	CCoord y {0.};
};

} // namespace VSTGUI
