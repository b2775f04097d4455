#include "cdrawcontext.h"

#include <cairo.h>

#include <cmath>

namespace VSTGUI {

CDrawContext::CDrawContext (cairo_t* cr) : cr (cr)
{
	cairo_save (cr);
}

CDrawContext::~CDrawContext () noexcept
{
	while (!stack.empty ())
		restoreGlobalState ();
	cairo_restore (cr);
}

void CDrawContext::saveGlobalState ()
{
	stack.push_back (state);
	cairo_save (cr);
}

void CDrawContext::restoreGlobalState ()
{
	if (stack.empty ())
		return;
	state = stack.back ();
	stack.pop_back ();
	cairo_restore (cr);
}

void CDrawContext::translate (CCoord dx, CCoord dy)
{
	cairo_translate (cr, dx, dy);
}

void CDrawContext::clipRect (const CRect& r)
{
	cairo_rectangle (cr, r.left, r.top, std::max (0., r.getWidth ()), std::max (0., r.getHeight ()));
	cairo_clip (cr);
}

CRect CDrawContext::getClipRect () const
{
	double x1, y1, x2, y2;
	cairo_clip_extents (cr, &x1, &y1, &x2, &y2);
	return {x1, y1, x2, y2};
}

void CDrawContext::setSource (const CColor& c)
{
	cairo_set_source_rgba (cr, c.normRed (), c.normGreen (), c.normBlue (),
	                       c.normAlpha () * state.globalAlpha);
}

void CDrawContext::roundRectPath (const CRect& r, CCoord radius)
{
	radius = std::min ({radius, r.getWidth () / 2., r.getHeight () / 2.});
	if (radius <= 0.)
	{
		cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
		return;
	}
	const double pi = 3.14159265358979323846;
	cairo_new_sub_path (cr);
	cairo_arc (cr, r.right - radius, r.top + radius, radius, -pi / 2., 0.);
	cairo_arc (cr, r.right - radius, r.bottom - radius, radius, 0., pi / 2.);
	cairo_arc (cr, r.left + radius, r.bottom - radius, radius, pi / 2., pi);
	cairo_arc (cr, r.left + radius, r.top + radius, radius, pi, 3. * pi / 2.);
	cairo_close_path (cr);
}

void CDrawContext::drawRect (const CRect& r, CDrawStyle style)
{
	drawRoundRect (r, 0., style);
}

void CDrawContext::drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style)
{
	if (r.isEmpty ())
		return;
	if (style != kDrawStroked)
	{
		roundRectPath (r, radius);
		setSource (state.fillColor);
		cairo_fill (cr);
	}
	if (style != kDrawFilled && state.lineWidth > 0.)
	{
		// The stroke lies inside the rectangle.
		CRect inner (r);
		inner.inset (state.lineWidth / 2., state.lineWidth / 2.);
		roundRectPath (inner, radius);
		setSource (state.frameColor);
		cairo_set_line_width (cr, state.lineWidth);
		cairo_stroke (cr);
	}
}

void CDrawContext::drawLine (const CPoint& from, const CPoint& to)
{
	setSource (state.frameColor);
	cairo_set_line_width (cr, state.lineWidth);
	cairo_move_to (cr, from.x, from.y);
	cairo_line_to (cr, to.x, to.y);
	cairo_stroke (cr);
}

void CDrawContext::fillLinearGradient (const CRect& r, CCoord radius, const CGradient& gradient,
                                       const CPoint& start, const CPoint& end)
{
	if (r.isEmpty ())
		return;
	cairo_pattern_t* p = cairo_pattern_create_linear (start.x, start.y, end.x, end.y);
	for (const auto& stop : gradient.getColorStops ())
	{
		const CColor& c = stop.second;
		cairo_pattern_add_color_stop_rgba (p, stop.first, c.normRed (), c.normGreen (), c.normBlue (),
		                                   c.normAlpha () * state.globalAlpha);
	}
	roundRectPath (r, radius);
	cairo_set_source (cr, p);
	cairo_fill (cr);
	cairo_pattern_destroy (p);
}

bool CDrawContext::selectFont ()
{
	if (!state.font)
		return false;
	const auto style = state.font->getStyle ();
	const char* family = state.font->getName ().empty () ? "Sans" : state.font->getName ().data ();
	cairo_select_font_face (cr, family,
	                        (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
	                        (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
	cairo_set_font_size (cr, state.font->getSize () > 0 ? state.font->getSize () : 12.);
	return true;
}

CCoord CDrawContext::getStringWidth (UTF8StringPtr text)
{
	if (!text || !*text)
		return 0.;
	cairo_save (cr);
	CCoord width = 0.;
	if (selectFont ())
	{
		cairo_text_extents_t te;
		cairo_text_extents (cr, text, &te);
		width = te.x_advance;
	}
	cairo_restore (cr);
	return width;
}

void CDrawContext::drawString (UTF8StringPtr text, const CRect& r, CHoriTxtAlign align)
{
	if (!text || !*text || r.isEmpty ())
		return;
	cairo_save (cr);
	if (selectFont ())
	{
		clipRect (r);
		cairo_font_extents_t fe;
		cairo_font_extents (cr, &fe);
		cairo_text_extents_t te;
		cairo_text_extents (cr, text, &te);
		double x = r.left;
		if (align == kCenterText)
			x = r.left + (r.getWidth () - te.x_advance) / 2.;
		else if (align == kRightText)
			x = r.right - te.x_advance;
		double y = r.top + (r.getHeight () + fe.ascent - fe.descent) / 2.;
		setSource (state.fontColor);
		cairo_move_to (cr, std::round (x), std::round (y));
		cairo_show_text (cr, text);
		const auto style = state.font->getStyle ();
		if (style & (kUnderlineFace | kStrikethroughFace))
		{
			double lineY = (style & kUnderlineFace) ? y + 1.5 : y - fe.ascent / 3.;
			cairo_set_line_width (cr, 1.);
			cairo_move_to (cr, x, std::round (lineY) + 0.5);
			cairo_line_to (cr, x + te.x_advance, std::round (lineY) + 0.5);
			cairo_stroke (cr);
		}
	}
	cairo_restore (cr);
}

void CDrawContext::drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
	if (!bitmap || !bitmap->getSurface () || dest.isEmpty ())
		return;
	cairo_save (cr);
	clipRect (dest);
	cairo_set_source_surface (cr, bitmap->getSurface (), dest.left - offset.x, dest.top - offset.y);
	cairo_paint_with_alpha (cr, alpha * state.globalAlpha);
	cairo_restore (cr);
}

} // namespace VSTGUI
