// What views use in draw(): drawing through the platform's drawing back end (cairo on Linux,
// GDI+ on Windows). Colours are multiplied by the global alpha, which containers lower for views
// with an alpha value below 1.
#pragma once

#include "cbitmap.h"
#include "ccolor.h"
#include "cfont.h"
#include "cgradient.h"
#include "crect.h"

#include <memory>
#include <vector>

namespace VSTGUI {

class CRenderedImage;
class IPlatformGraphics;

enum CDrawStyle
{
	kDrawStroked = 0,
	kDrawFilled,
	kDrawFilledAndStroked
};

class CDrawContext
{
public:
	/** Draws into image, which must outlive the context; its origin is the image's top-left. */
	explicit CDrawContext (CRenderedImage& image);
	/** Draws through graphics, which the caller owns; their current translation is the frame's
	    origin. */
	explicit CDrawContext (IPlatformGraphics& graphics);
	~CDrawContext () noexcept;
	CDrawContext (const CDrawContext&) = delete;
	CDrawContext& operator= (const CDrawContext&) = delete;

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
	std::unique_ptr<class IPlatformImage> ownImage; // stands in for an image that was moved from
	std::unique_ptr<IPlatformGraphics> ownGraphics;
	IPlatformGraphics* graphics;
	State state;
	std::vector<State> stack;
};

} // namespace VSTGUI
