// An image read from a PNG file in the resource folder.
#pragma once

#include "cpoint.h"
#include "cresourcedescription.h"
#include "vstguibase.h"

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CBitmap : public AtomicReferenceCounted
{
public:
	/** Reads the PNG named by desc from the resource folder; a missing or broken file gives a
	    bitmap of size 0 that isLoaded answers false for. */
	explicit CBitmap (const CResourceDescription& desc);
	/** Takes a reference to an image surface (for images made in memory). */
	explicit CBitmap (cairo_surface_t* imageSurface);
	~CBitmap () noexcept override;
	CBitmap (const CBitmap&) = delete;
	CBitmap& operator= (const CBitmap&) = delete;

	bool isLoaded () const { return surface != nullptr; }
	CCoord getWidth () const;
	CCoord getHeight () const;
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	const CResourceDescription& getResourceDescription () const { return desc; }
	cairo_surface_t* getSurface () const { return surface; }

private:
	CResourceDescription desc;
	cairo_surface_t* surface {nullptr};
};

} // namespace VSTGUI
