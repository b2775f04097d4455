// An image read from a PNG file in the resource folder.
#pragma once

#include "cpoint.h"
#include "cresourcedescription.h"
#include "vstguibase.h"

#include <memory>

namespace VSTGUI {

class IPlatformImage;

class CBitmap : public AtomicReferenceCounted
{
public:
	/** Reads the PNG named by desc from the resource folder; a missing or broken file gives a
	    bitmap of size 0 that isLoaded answers false for. */
	explicit CBitmap (const CResourceDescription& desc);
	/** Holds an image made in memory; nullptr gives a bitmap that is not loaded. */
	explicit CBitmap (std::unique_ptr<IPlatformImage> image);
	~CBitmap () noexcept override;
	CBitmap (const CBitmap&) = delete;
	CBitmap& operator= (const CBitmap&) = delete;

	bool isLoaded () const { return image != nullptr; }
	CCoord getWidth () const;
	CCoord getHeight () const;
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	const CResourceDescription& getResourceDescription () const { return desc; }
	/** The back end's image; nullptr when not loaded. */
	const IPlatformImage* getPlatformImage () const { return image.get (); }

private:
	CResourceDescription desc;
	std::unique_ptr<IPlatformImage> image;
};

} // namespace VSTGUI
