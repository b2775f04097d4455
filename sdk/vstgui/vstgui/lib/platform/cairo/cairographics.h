// The cairo drawing back end (Linux): images are cairo image surfaces, graphics a cairo context.
// The X11 back end draws its window through these too.
#pragma once

#include "../iplatformgraphics.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {
namespace Cairo {

/** An ARGB32 image surface. */
class Image : public IPlatformImage
{
public:
	/** Takes over the reference of surface, an image surface (one in an error state reads as an
	    image of size 0). */
	explicit Image (cairo_surface_t* surface);
	~Image () noexcept override;
	Image (const Image&) = delete;
	Image& operator= (const Image&) = delete;

	int getWidth () const override;
	int getHeight () const override;
	CColor getPixel (int x, int y) const override;
	bool savePNG (const std::string& path) const override;

	cairo_surface_t* getSurface () const { return surface; }

private:
	cairo_surface_t* surface;
};

class Graphics : public IPlatformGraphics
{
public:
	/** Draws on cr, which the caller owns. */
	explicit Graphics (cairo_t* cr);
	/** Draws on a context of its own for image, flushed when the graphics go. */
	explicit Graphics (Image& image);
	~Graphics () noexcept override;
	Graphics (const Graphics&) = delete;
	Graphics& operator= (const Graphics&) = delete;

	void save () override;
	void restore () override;
	void translate (CCoord dx, CCoord dy) override;
	void clipRect (const CRect& r) override;
	CRect getClipBounds () const override;
	void clear (const CColor& color) override;
	void fillRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha) override;
	void strokeRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha,
	                      CCoord width) override;
	void strokeLine (const CPoint& from, const CPoint& to, const CColor& color, float alpha,
	                 CCoord width) override;
	void fillLinearGradient (const CRect& r, CCoord radius, const CGradient::ColorStopMap& stops,
	                         const CPoint& start, const CPoint& end, float alpha) override;
	bool getFontMetrics (const CFontDesc& font, CCoord& ascent, CCoord& descent) override;
	CCoord getTextAdvance (const CFontDesc& font, const char* text) override;
	void showText (const CFontDesc& font, const char* text, const CPoint& origin, const CColor& color,
	               float alpha) override;
	void drawImage (const IPlatformImage& image, const CRect& dest, const CPoint& offset,
	                float alpha) override;

private:
	void setSource (const CColor& color, float alpha);
	void roundRectPath (const CRect& r, CCoord radius);
	void selectFont (const CFontDesc& font);

	cairo_t* cr;
	cairo_surface_t* ownSurface {nullptr};
};

} // namespace Cairo
} // namespace VSTGUI
