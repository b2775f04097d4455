// An image that a frame rendered in memory: pixels to inspect and a PNG to save.
#pragma once

#include "ccolor.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CRenderedImage
{
public:
	/** A transparent image of the given size. */
	CRenderedImage (int width, int height);
	~CRenderedImage () noexcept;
	CRenderedImage (CRenderedImage&& other) noexcept;
	CRenderedImage& operator= (CRenderedImage&& other) noexcept;
	CRenderedImage (const CRenderedImage&) = delete;
	CRenderedImage& operator= (const CRenderedImage&) = delete;

	int getWidth () const;
	int getHeight () const;
	/** The colour at (x, y), not premultiplied; transparent outside the image. */
	CColor getPixel (int x, int y) const;
	bool savePNG (const std::string& path) const;
	cairo_surface_t* getSurface () const { return surface; }

private:
	cairo_surface_t* surface;
};

} // namespace VSTGUI
