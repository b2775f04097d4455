// The toolkit's drawing back end: images in memory and what CDrawContext draws on them. One back
// end is built per platform (cairo on Linux, GDI+ on Windows); images and graphics of one build
// always come from the same back end. UI thread only, like the views that draw.
#pragma once

#include "../ccolor.h"
#include "../cgradient.h"
#include "../crect.h"

#include <memory>
#include <string>

namespace VSTGUI {

class CFontDesc;

/** Pixels in memory: a bitmap's image, an image a frame was rendered into, a back buffer. */
class IPlatformImage
{
public:
	virtual ~IPlatformImage () noexcept = default;
	virtual int getWidth () const = 0;
	virtual int getHeight () const = 0;
	/** The colour at (x, y), not premultiplied; transparent outside the image. */
	virtual CColor getPixel (int x, int y) const = 0;
	/** path is UTF-8. */
	virtual bool savePNG (const std::string& path) const = 0;
};

/** Draws on one image. Coordinates are those of the current translation; the clip is always a
    rectangle. Colours come with the context's global alpha, by which their alpha is multiplied. */
class IPlatformGraphics
{
public:
	virtual ~IPlatformGraphics () noexcept = default;

	/** Saves the translation and the clip; restore brings back the last saved ones. */
	virtual void save () = 0;
	virtual void restore () = 0;
	virtual void translate (CCoord dx, CCoord dy) = 0;
	/** Narrows the clip to r. */
	virtual void clipRect (const CRect& r) = 0;
	virtual CRect getClipBounds () const = 0;
	/** Replaces every pixel inside the clip by color, without blending. */
	virtual void clear (const CColor& color) = 0;

	/** r rounded by radius (clamped to half the shorter side; 0 gives a plain rectangle). */
	virtual void fillRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha) = 0;
	/** The outline of r rounded by radius, its stroke centred on the outline. */
	virtual void strokeRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha,
	                              CCoord width) = 0;
	virtual void strokeLine (const CPoint& from, const CPoint& to, const CColor& color, float alpha,
	                         CCoord width) = 0;
	/** Fills r rounded by radius with the stops laid out from start (0) to end (1); beyond them
	    the first and last colours continue. */
	virtual void fillLinearGradient (const CRect& r, CCoord radius, const CGradient::ColorStopMap& stops,
	                                 const CPoint& start, const CPoint& end, float alpha) = 0;

	/** Ascent and descent of font in pixels; false when the font cannot be used. */
	virtual bool getFontMetrics (const CFontDesc& font, CCoord& ascent, CCoord& descent) = 0;
	/** How far text (UTF-8) advances in font. */
	virtual CCoord getTextAdvance (const CFontDesc& font, const char* text) = 0;
	/** Draws text (UTF-8) with its baseline starting at origin. */
	virtual void showText (const CFontDesc& font, const char* text, const CPoint& origin,
	                       const CColor& color, float alpha) = 0;

	/** Draws image with its top-left corner at dest's top-left minus offset, clipped to dest, its
	    alpha multiplied by alpha. */
	virtual void drawImage (const IPlatformImage& image, const CRect& dest, const CPoint& offset,
	                        float alpha) = 0;
};

/** A transparent image; sizes below 0 count as 0. */
std::unique_ptr<IPlatformImage> createPlatformImage (int width, int height);
/** The PNG file at path (UTF-8); nullptr when it is missing or not a readable PNG. */
std::unique_ptr<IPlatformImage> loadPlatformImage (const std::string& path);
/** Graphics that draw on image, which must outlive them. Never nullptr; when the platform cannot
    draw, they draw nothing. */
std::unique_ptr<IPlatformGraphics> createPlatformGraphics (IPlatformImage& image);

} // namespace VSTGUI
