#include "cbitmap.h"

#include "platform/resources.h"

#include <cairo.h>

namespace VSTGUI {

CBitmap::CBitmap (const CResourceDescription& desc) : desc (desc)
{
	if (desc.getName ().empty ())
		return;
	auto path = resolveResourcePath (desc.getName ());
	cairo_surface_t* s = cairo_image_surface_create_from_png (path.c_str ());
	if (cairo_surface_status (s) == CAIRO_STATUS_SUCCESS)
		surface = s;
	else
		cairo_surface_destroy (s);
}

CBitmap::CBitmap (cairo_surface_t* imageSurface)
{
	if (imageSurface && cairo_surface_status (imageSurface) == CAIRO_STATUS_SUCCESS)
		surface = cairo_surface_reference (imageSurface);
}

CBitmap::~CBitmap () noexcept
{
	if (surface)
		cairo_surface_destroy (surface);
}

CCoord CBitmap::getWidth () const
{
	return surface ? cairo_image_surface_get_width (surface) : 0;
}

CCoord CBitmap::getHeight () const
{
	return surface ? cairo_image_surface_get_height (surface) : 0;
}

} // namespace VSTGUI
