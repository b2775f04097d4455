/*
 * Wraps a platform image made at construction and forwards size queries, pixel reads and PNG
 * saving to it. Without an image, as after a move, these give 0, transparent or false.
 */
#include "crenderedimage.h"

#include "platform/iplatformgraphics.h"

namespace VSTGUI {

CRenderedImage::CRenderedImage (int width, int height) : image (createPlatformImage (width, height)) {}

CRenderedImage::~CRenderedImage () noexcept = default;

// The moved-from object is left with a null image.
CRenderedImage::CRenderedImage (CRenderedImage&& other) noexcept = default;

CRenderedImage& CRenderedImage::operator= (CRenderedImage&& other) noexcept = default;

int CRenderedImage::getWidth () const
{
	return image ? image->getWidth () : 0;
}

int CRenderedImage::getHeight () const
{
	return image ? image->getHeight () : 0;
}

CColor CRenderedImage::getPixel (int x, int y) const
{
	return image ? image->getPixel (x, y) : kTransparentCColor;
}

bool CRenderedImage::savePNG (const std::string& path) const
{
	return image && image->savePNG (path);
}

} // namespace VSTGUI
