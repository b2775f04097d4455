/*
 * Maps the platform image and graphics calls onto cairo: Image owns one surface reference, and
 * Graphics draws on either a caller's cairo context or one it creates for an Image. Shape calls
 * build a path, set the source with the caller's alpha multiplied in, then fill or stroke; save
 * and restore bracket anything that changes the clip.
 */
#include "cairographics.h"

#include "../../cfont.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace VSTGUI {
namespace Cairo {

Image::Image (cairo_surface_t* surface) : surface (surface) {}

Image::~Image () noexcept
{
	cairo_surface_destroy (surface);
}

int Image::getWidth () const
{
	return cairo_image_surface_get_width (surface);
}

int Image::getHeight () const
{
	return cairo_image_surface_get_height (surface);
}

CColor Image::getPixel (int x, int y) const
{
	// Out-of-range points, including every point of a surface in an error state, read as
	// transparent.
	if (x < 0 || y < 0 || x >= getWidth () || y >= getHeight ())
		return kTransparentCColor;
	// Flushing lands pending drawing in the pixel data before it is read.
	cairo_surface_flush (surface);
	const unsigned char* row =
	    cairo_image_surface_get_data (surface) + y * cairo_image_surface_get_stride (surface);
	// CAIRO_FORMAT_ARGB32: one native-endian 32-bit word per pixel, alpha in the top byte,
	// colour premultiplied by alpha.
	uint32_t px;
	static_assert (sizeof (px) == 4, "ARGB32 pixels are 32-bit words");
	// memcpy reads the word without relying on the row's alignment.
	std::memcpy (&px, row + x * 4, sizeof (px));
	const uint32_t a = px >> 24;
	// A zero alpha would divide by zero below, and such a pixel has no colour left to recover.
	if (a == 0)
		return CColor (0, 0, 0, 0);
	auto unpremultiply = [a] (uint32_t c) {
		// Rounded unpremultiply: alpha 128 and stored red 64 give (64*255+64)/128 = 128.
		return static_cast<uint8_t> ((c * 255 + a / 2) / a);
	};
	return CColor (unpremultiply ((px >> 16) & 0xff), unpremultiply ((px >> 8) & 0xff),
	               unpremultiply (px & 0xff), static_cast<uint8_t> (a));
}

bool Image::savePNG (const std::string& path) const
{
	return cairo_surface_write_to_png (surface, path.c_str ()) == CAIRO_STATUS_SUCCESS;
}

Graphics::Graphics (cairo_t* cr) : cr (cr) {}

Graphics::Graphics (Image& image) : cr (cairo_create (image.getSurface ())), ownSurface (image.getSurface ())
{
}

Graphics::~Graphics () noexcept
{
	// Only the image constructor sets ownSurface, so a caller's context is left alone.
	if (ownSurface)
	{
		cairo_destroy (cr);
		cairo_surface_flush (ownSurface);
	}
}

void Graphics::save ()
{
	cairo_save (cr);
}

void Graphics::restore ()
{
	cairo_restore (cr);
}

void Graphics::translate (CCoord dx, CCoord dy)
{
	cairo_translate (cr, dx, dy);
}

void Graphics::clipRect (const CRect& r)
{
	// Negative sizes clamp to 0, so an inverted rect clips everything away; cairo_clip intersects
	// with the current clip.
	cairo_rectangle (cr, r.left, r.top, std::max (0., r.getWidth ()), std::max (0., r.getHeight ()));
	cairo_clip (cr);
}

CRect Graphics::getClipBounds () const
{
	double x1, y1, x2, y2;
	cairo_clip_extents (cr, &x1, &y1, &x2, &y2);
	return {x1, y1, x2, y2};
}

void Graphics::clear (const CColor& color)
{
	if (color.alpha == 0)
	{
		// CLEAR erases to transparent and SOURCE replaces pixels without blending; both paint the
		// whole clip, then OVER is restored for later drawing.
		cairo_set_operator (cr, CAIRO_OPERATOR_CLEAR);
	}
	else
	{
		cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
		cairo_set_source_rgba (cr, color.normRed (), color.normGreen (), color.normBlue (),
		                       color.normAlpha ());
	}
	cairo_paint (cr);
	cairo_set_operator (cr, CAIRO_OPERATOR_OVER);
}

void Graphics::setSource (const CColor& c, float alpha)
{
	// alpha scales the colour's own alpha: 0.5 on a colour of alpha 0.5 draws at 0.25.
	cairo_set_source_rgba (cr, c.normRed (), c.normGreen (), c.normBlue (), c.normAlpha () * alpha);
}

void Graphics::roundRectPath (const CRect& r, CCoord radius)
{
	// Example: a 100 by 20 rect with radius 15 clamps to 10, so the short ends become half
	// circles.
	radius = std::min ({radius, r.getWidth () / 2., r.getHeight () / 2.});
	if (radius <= 0.)
	{
		cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
		return;
	}
	const double pi = 3.14159265358979323846;
	// A new sub-path keeps a line from any earlier current point out of the path; the arcs then
	// run clockwise from the top-right corner.
	cairo_new_sub_path (cr);
	cairo_arc (cr, r.right - radius, r.top + radius, radius, -pi / 2., 0.);
	cairo_arc (cr, r.right - radius, r.bottom - radius, radius, 0., pi / 2.);
	cairo_arc (cr, r.left + radius, r.bottom - radius, radius, pi / 2., pi);
	cairo_arc (cr, r.left + radius, r.top + radius, radius, pi, 3. * pi / 2.);
	cairo_close_path (cr);
}

void Graphics::fillRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha)
{
	roundRectPath (r, radius);
	setSource (color, alpha);
	cairo_fill (cr);
}

void Graphics::strokeRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha,
                                CCoord width)
{
	roundRectPath (r, radius);
	setSource (color, alpha);
	// The stroke is centred on the path, so half the width falls outside r.
	cairo_set_line_width (cr, width);
	cairo_stroke (cr);
}

void Graphics::strokeLine (const CPoint& from, const CPoint& to, const CColor& color, float alpha,
                           CCoord width)
{
	setSource (color, alpha);
	cairo_set_line_width (cr, width);
	cairo_move_to (cr, from.x, from.y);
	cairo_line_to (cr, to.x, to.y);
	cairo_stroke (cr);
}

void Graphics::fillLinearGradient (const CRect& r, CCoord radius, const CGradient::ColorStopMap& stops,
                                   const CPoint& start, const CPoint& end, float alpha)
{
	cairo_pattern_t* p = cairo_pattern_create_linear (start.x, start.y, end.x, end.y);
	for (const auto& stop : stops)
	{
		const CColor& c = stop.second;
		cairo_pattern_add_color_stop_rgba (p, stop.first, c.normRed (), c.normGreen (), c.normBlue (),
		                                   c.normAlpha () * alpha);
	}
	// Cairo's default for linear gradients, spelt out: the interface promises the end colours
	// continue beyond the stops.
	cairo_pattern_set_extend (p, CAIRO_EXTEND_PAD);
	roundRectPath (r, radius);
	cairo_set_source (cr, p);
	cairo_fill (cr);
	// cairo_set_source holds its own reference, so the pattern can be destroyed once filled.
	cairo_pattern_destroy (p);
}

void Graphics::selectFont (const CFontDesc& font)
{
	const auto style = font.getStyle ();
	// An empty name falls back to the Sans family, and a size of zero or less falls back to 12.
	const char* family = font.getName ().empty () ? "Sans" : font.getName ().data ();
	cairo_select_font_face (cr, family,
	                        (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
	                        (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
	cairo_set_font_size (cr, font.getSize () > 0 ? font.getSize () : 12.);
}

bool Graphics::getFontMetrics (const CFontDesc& font, CCoord& ascent, CCoord& descent)
{
	selectFont (font);
	cairo_font_extents_t fe;
	cairo_font_extents (cr, &fe);
	ascent = fe.ascent;
	descent = fe.descent;
	return true;
}

CCoord Graphics::getTextAdvance (const CFontDesc& font, const char* text)
{
	selectFont (font);
	cairo_text_extents_t te;
	cairo_text_extents (cr, text, &te);
	// x_advance is how far the pen moves, which can differ from the width of the ink.
	return te.x_advance;
}

void Graphics::showText (const CFontDesc& font, const char* text, const CPoint& origin,
                         const CColor& color, float alpha)
{
	selectFont (font);
	setSource (color, alpha);
	// origin is the left end of the text's baseline.
	cairo_move_to (cr, origin.x, origin.y);
	cairo_show_text (cr, text);
}

void Graphics::drawImage (const IPlatformImage& image, const CRect& dest, const CPoint& offset,
                          float alpha)
{
	auto cairoImage = dynamic_cast<const Image*> (&image);
	if (!cairoImage)
		return;
	cairo_save (cr);
	clipRect (dest);
	// Placing the surface at dest minus offset puts image point offset at dest's top-left: dest
	// left 10 with offset x 4 shows column 4 at x 10.
	cairo_set_source_surface (cr, cairoImage->getSurface (), dest.left - offset.x, dest.top - offset.y);
	cairo_paint_with_alpha (cr, alpha);
	cairo_restore (cr);
}

} // namespace Cairo

std::unique_ptr<IPlatformImage> createPlatformImage (int width, int height)
{
	return std::make_unique<Cairo::Image> (
	    cairo_image_surface_create (CAIRO_FORMAT_ARGB32, std::max (0, width), std::max (0, height)));
}

std::unique_ptr<IPlatformImage> loadPlatformImage (const std::string& path)
{
	cairo_surface_t* s = cairo_image_surface_create_from_png (path.c_str ());
	// A failed load yields an error surface, which is destroyed here so callers get nullptr.
	if (cairo_surface_status (s) != CAIRO_STATUS_SUCCESS)
	{
		cairo_surface_destroy (s);
		return nullptr;
	}
	return std::make_unique<Cairo::Image> (s);
}

std::unique_ptr<IPlatformGraphics> createPlatformGraphics (IPlatformImage& image)
{
	// Every image of this build is a cairo image.
	return std::make_unique<Cairo::Graphics> (static_cast<Cairo::Image&> (image));
}

} // namespace VSTGUI
