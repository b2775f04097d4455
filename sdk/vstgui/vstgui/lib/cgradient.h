// A linear gradient: colour stops at positions from 0 to 1.
#pragma once

#include "ccolor.h"
#include "vstguibase.h"

#include <map>

namespace VSTGUI {

class CGradient : public AtomicReferenceCounted
{
public:
	using ColorStopMap = std::multimap<double, CColor>;

	static CGradient* create (const ColorStopMap& colorStopMap) { return new CGradient (colorStopMap); }
	static CGradient* create (double color1Start, double color2Start, const CColor& color1,
	                          const CColor& color2)
	{
		// Starts with no stops; if both starts are equal, both stops are kept with color1 first.
		auto g = new CGradient ({});
		g->addColorStop (color1Start, color1);
		g->addColorStop (color2Start, color2);
		return g;
	}

	void addColorStop (double start, const CColor& color) { stops.emplace (start, color); }
	const ColorStopMap& getColorStops () const { return stops; }

protected:
	// Protected, so gradients are made only through create or by subclasses.
	explicit CGradient (const ColorStopMap& map) : stops (map) {}

private:
	ColorStopMap stops;
};

} // namespace VSTGUI
