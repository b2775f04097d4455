// An image in memory that a frame rendered or a context drew into: pixels to inspect and a PNG
// to save.
#pragma once

#include "ccolor.h"

#include <memory>
#include <string>

namespace VSTGUI {

class IPlatformImage;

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
	/** path is UTF-8. */
	bool savePNG (const std::string& path) const;
	/** The back end's image; nullptr once moved from. */
	IPlatformImage* getPlatformImage () const { return image.get (); }

private:
	std::unique_ptr<IPlatformImage> image;
};

} // namespace VSTGUI
