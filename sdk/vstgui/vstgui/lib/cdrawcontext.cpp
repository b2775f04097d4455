/*
 * Implements the drawing context. Each drawing call is forwarded to an IPlatformGraphics together
 * with the current colours, line width, font and global alpha taken from the State.
 * saveGlobalState pushes the State and saves the graphics, and restoreGlobalState pops both, so
 * the clip and the translation follow the same stack. Each constructor saves the graphics once,
 * and the destructor unwinds any unbalanced saves before the matching final restore.
 */
#include "cdrawcontext.h"

#include "crenderedimage.h"
#include "platform/iplatformgraphics.h"

#include <cmath>

namespace VSTGUI {

CDrawContext::CDrawContext (CRenderedImage& image)
{
	IPlatformImage* target = image.getPlatformImage ();
	if (!target)
	{
		// Without a platform image a 0×0 one is created and owned here, so the graphics always
		// have a target.
		ownImage = createPlatformImage (0, 0);
		target = ownImage.get ();
	}
	ownGraphics = createPlatformGraphics (*target);
	graphics = ownGraphics.get ();
	graphics->save ();
}

CDrawContext::CDrawContext (IPlatformGraphics& graphics) : graphics (&graphics)
{
	graphics.save ();
}

CDrawContext::~CDrawContext () noexcept
{
	// Pops states that callers left unbalanced, so the constructor's save is the last one
	// restored.
	while (!stack.empty ())
		restoreGlobalState ();
	graphics->restore ();
}

void CDrawContext::saveGlobalState ()
{
	stack.push_back (state);
	graphics->save ();
}

void CDrawContext::restoreGlobalState ()
{
	// An unmatched restore is ignored, which keeps the constructor's save from being popped early.
	if (stack.empty ())
		return;
	state = stack.back ();
	stack.pop_back ();
	graphics->restore ();
}

void CDrawContext::translate (CCoord dx, CCoord dy)
{
	graphics->translate (dx, dy);
}

void CDrawContext::clipRect (const CRect& r)
{
	graphics->clipRect (r);
}

CRect CDrawContext::getClipRect () const
{
	return graphics->getClipBounds ();
}

void CDrawContext::drawRect (const CRect& r, CDrawStyle style)
{
	drawRoundRect (r, 0., style);
}

void CDrawContext::drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style)
{
	if (r.isEmpty ())
		return;
	// kDrawFilledAndStroked passes both tests: it fills first and then strokes on top.
	if (style != kDrawStroked)
		graphics->fillRoundRect (r, radius, state.fillColor, state.globalAlpha);
	if (style != kDrawFilled && state.lineWidth > 0.)
	{
		// The stroke lies inside the rectangle.
		CRect inner (r);
		// Insetting by half the width keeps the stroke inside r: with width 2 and r from 0 to 10,
		// the path runs from 1 to 9 and the stroke covers 0 to 10.
		inner.inset (state.lineWidth / 2., state.lineWidth / 2.);
		graphics->strokeRoundRect (inner, radius, state.frameColor, state.globalAlpha, state.lineWidth);
	}
}

void CDrawContext::drawLine (const CPoint& from, const CPoint& to)
{
	graphics->strokeLine (from, to, state.frameColor, state.globalAlpha, state.lineWidth);
}

void CDrawContext::fillLinearGradient (const CRect& r, CCoord radius, const CGradient& gradient,
                                       const CPoint& start, const CPoint& end)
{
	if (r.isEmpty ())
		return;
	graphics->fillLinearGradient (r, radius, gradient.getColorStops (), start, end, state.globalAlpha);
}

CCoord CDrawContext::getStringWidth (UTF8StringPtr text)
{
	if (!text || !*text || !state.font)
		return 0.;
	graphics->save ();
	CCoord width = graphics->getTextAdvance (*state.font, text);
	graphics->restore ();
	return width;
}

void CDrawContext::drawString (UTF8StringPtr text, const CRect& r, CHoriTxtAlign align)
{
	if (!text || !*text || r.isEmpty () || !state.font)
		return;
	const CFontDesc& font = *state.font;
	graphics->save ();
	// The clip is set inside the save, so text overflowing r is cut off and the clip is undone by
	// the restore below.
	clipRect (r);
	CCoord ascent = 0.;
	CCoord descent = 0.;
	if (graphics->getFontMetrics (font, ascent, descent))
	{
		const CCoord advance = graphics->getTextAdvance (font, text);
		double x = r.left;
		if (align == kCenterText)
			x = r.left + (r.getWidth () - advance) / 2.;
		else if (align == kRightText)
			x = r.right - advance;
		// Centres the glyph box on the baseline: with top 0, height 20, ascent 10 and descent 4, y
		// = (20 + 10 - 4) / 2 = 13, so the glyphs span 3 to 17.
		double y = r.top + (r.getHeight () + ascent - descent) / 2.;
		graphics->showText (font, text, CPoint (std::round (x), std::round (y)), state.fontColor,
		                    state.globalAlpha);
		const auto style = font.getStyle ();
		if (style & (kUnderlineFace | kStrikethroughFace))
		{
			// An underline sits 1.5 below the baseline and a strikethrough a third of the ascent
			// above it; adding 0.5 after rounding puts the one-pixel line on a pixel centre.
			double lineY = (style & kUnderlineFace) ? y + 1.5 : y - ascent / 3.;
			graphics->strokeLine (CPoint (x, std::round (lineY) + 0.5),
			                      CPoint (x + advance, std::round (lineY) + 0.5), state.fontColor,
			                      state.globalAlpha, 1.);
		}
	}
	graphics->restore ();
}

void CDrawContext::drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
	if (!bitmap || !bitmap->getPlatformImage () || dest.isEmpty ())
		return;
	// The per-call alpha is multiplied by the global alpha, so 0.5 inside a container at 0.5 draws
	// at 0.25.
	graphics->drawImage (*bitmap->getPlatformImage (), dest, offset, alpha * state.globalAlpha);
}

} // namespace VSTGUI
