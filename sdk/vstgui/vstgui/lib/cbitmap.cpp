/*
 * Loads the image through the platform back end from the resolved resource path when the
 * description names a file; without an image, width and height are 0.
 */
#include "cbitmap.h"

#include "platform/iplatformgraphics.h"
#include "platform/resources.h"

namespace VSTGUI {

CBitmap::CBitmap (const CResourceDescription& desc) : desc (desc)
{
	if (!desc.getName ().empty ())
		image = loadPlatformImage (resolveResourcePath (desc.getName ()));
}

CBitmap::CBitmap (std::unique_ptr<IPlatformImage> image) : image (std::move (image)) {}

CBitmap::~CBitmap () noexcept = default;

CCoord CBitmap::getWidth () const
{
	return image ? image->getWidth () : 0;
}

CCoord CBitmap::getHeight () const
{
	return image ? image->getHeight () : 0;
}

} // namespace VSTGUI
