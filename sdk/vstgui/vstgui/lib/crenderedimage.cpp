#include "crenderedimage.h"

#include <cairo.h>

#include <cstring>
#include <utility>

namespace VSTGUI {

CRenderedImage::CRenderedImage (int width, int height)
: surface (cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height))
{
}

CRenderedImage::~CRenderedImage () noexcept
{
	if (surface)
		cairo_surface_destroy (surface);
}

CRenderedImage::CRenderedImage (CRenderedImage&& other) noexcept
: surface (std::exchange (other.surface, nullptr))
{
}

CRenderedImage& CRenderedImage::operator= (CRenderedImage&& other) noexcept
{
	if (this != &other)
	{
		if (surface)
			cairo_surface_destroy (surface);
		surface = std::exchange (other.surface, nullptr);
	}
	return *this;
}

int CRenderedImage::getWidth () const
{
	return surface ? cairo_image_surface_get_width (surface) : 0;
}

int CRenderedImage::getHeight () const
{
	return surface ? cairo_image_surface_get_height (surface) : 0;
}

CColor CRenderedImage::getPixel (int x, int y) const
{
	if (!surface || x < 0 || y < 0 || x >= getWidth () || y >= getHeight ())
		return kTransparentCColor;
	cairo_surface_flush (surface);
	const unsigned char* row =
	    cairo_image_surface_get_data (surface) + y * cairo_image_surface_get_stride (surface);
	// CAIRO_FORMAT_ARGB32: one native-endian 32-bit word per pixel, alpha in the top byte,
	// colour premultiplied by alpha.
	uint32_t px;
	static_assert (sizeof (px) == 4, "ARGB32 pixels are 32-bit words");
	std::memcpy (&px, row + x * 4, sizeof (px));
	const uint32_t a = px >> 24;
	if (a == 0)
		return CColor (0, 0, 0, 0);
	auto unpremultiply = [a] (uint32_t c) {
		return static_cast<uint8_t> ((c * 255 + a / 2) / a);
	};
	return CColor (unpremultiply ((px >> 16) & 0xff), unpremultiply ((px >> 8) & 0xff),
	               unpremultiply (px & 0xff), static_cast<uint8_t> (a));
}

bool CRenderedImage::savePNG (const std::string& path) const
{
	return surface && cairo_surface_write_to_png (surface, path.c_str ()) == CAIRO_STATUS_SUCCESS;
}

} // namespace VSTGUI
