// Drawing on a cairo context: what views use in draw(). Colours are multiplied by the global
// alpha, which containers lower for views with an alpha value below 1.
#pragma once

#include "cbitmap.h"
#include "ccolor.h"
#include "cfont.h"
#include "cgradient.h"
#include "crect.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace VSTGUI {

enum CDrawStyle
{
	kDrawStroked = 0,
	kDrawFilled,
	kDrawFilledAndStroked
};

class CDrawContext
{
public:
	/** Draws on cr, which the caller owns; its current transformation is the frame's origin. */
	explicit CDrawContext (cairo_t* cr);
	~CDrawContext () noexcept;
	CDrawContext (const CDrawContext&) = delete;
	CDrawContext& operator= (const CDrawContext&) = delete;

	cairo_t* getCairo () const { return cr; }

	// state, kept on a stack with the clip and the offset
	void saveGlobalState ();
	void restoreGlobalState ();
	void setGlobalAlpha (float alpha) { state.globalAlpha = alpha; }
	float getGlobalAlpha () const { return state.globalAlpha; }
	void setFillColor (const CColor& c) { state.fillColor = c; }
	const CColor& getFillColor () const { return state.fillColor; }
	void setFrameColor (const CColor& c) { state.frameColor = c; }
	const CColor& getFrameColor () const { return state.frameColor; }
	void setFontColor (const CColor& c) { state.fontColor = c; }
	const CColor& getFontColor () const { return state.fontColor; }
	void setFont (const CFontDesc* font) { state.font = font; }
	const CFontDesc* getFont () const { return state.font; }
	void setLineWidth (CCoord width) { state.lineWidth = width; }
	CCoord getLineWidth () const { return state.lineWidth; }

	/** Moves the origin; undone by restoreGlobalState. */
	void translate (CCoord dx, CCoord dy);
	/** Narrows the clip to r (current coordinates); undone by restoreGlobalState. */
	void clipRect (const CRect& r);
	/** The clip's bounds in current coordinates. */
	CRect getClipRect () const;

	void drawRect (const CRect& r, CDrawStyle style = kDrawStroked);
	void drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style = kDrawStroked);
	void drawLine (const CPoint& from, const CPoint& to);
	/** Fills r (rounded by radius) with the gradient from start to end. */
	void fillLinearGradient (const CRect& r, CCoord radius, const CGradient& gradient,
	                         const CPoint& start, const CPoint& end);
	/** Draws text in the current font and font colour, centred vertically in r; nothing
	    without a font. */
	void drawString (UTF8StringPtr text, const CRect& r, CHoriTxtAlign align = kCenterText);
	CCoord getStringWidth (UTF8StringPtr text);
	/** Draws the part of bitmap that starts at offset into dest. */
	void drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint (0, 0),
	                 float alpha = 1.f);

private:
	struct State
	{
		float globalAlpha {1.f};
		CColor fillColor {kWhiteCColor};
		CColor frameColor {kBlackCColor};
		CColor fontColor {kBlackCColor};
		const CFontDesc* font {nullptr};
		CCoord lineWidth {1.};
	};
	void setSource (const CColor& c);
	void roundRectPath (const CRect& r, CCoord radius);
	bool selectFont ();

	cairo_t* cr;
	State state;
	std::vector<State> stack;
};

} // namespace VSTGUI
