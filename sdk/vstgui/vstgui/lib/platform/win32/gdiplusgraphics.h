// The GDI+ drawing back end (Windows). Images are pixels of our own in GDI+'s premultiplied
// 32-bit format, which is also the layout of a top-down 32-bit DIB, so a window's back buffer is
// copied to the screen as it is. GDI+ draws the anti-aliased shapes and the text; the rest
// (clearing, bitmaps, the colours of gradients) is done on the pixels here, to the same pixel
// rules as cairo on Linux. GDI+ is started by the module's first entry call (InitDll) and shut
// down by its last exit call; without it, nothing is drawn and no PNG is read or written.
#pragma once

#include "../iplatformgraphics.h"

#include <cstdint>
#include <vector>

namespace VSTGUI {
namespace Win32 {

/** Pixels as 32-bit words 0xAARRGGBB, colour premultiplied by alpha, top row first, rows without
    padding: GDI+'s PixelFormat32bppPARGB on a little-endian machine, and a top-down BI_RGB DIB. */
class PixelImage : public IPlatformImage
{
public:
	/** Transparent, in memory of its own. */
	PixelImage (int width, int height);
	/** Transparent, in a DIB section that GDI can copy to a window; nullptr when GDI cannot make
	    one. */
	static std::unique_ptr<PixelImage> createDIBSection (int width, int height);
	~PixelImage () noexcept override;
	PixelImage (const PixelImage&) = delete;
	PixelImage& operator= (const PixelImage&) = delete;

	int getWidth () const override { return width; }
	int getHeight () const override { return height; }
	CColor getPixel (int x, int y) const override;
	bool savePNG (const std::string& path) const override;

	uint32_t* getPixels () { return pixels; }
	const uint32_t* getPixels () const { return pixels; }
	/** The HBITMAP of a DIB section; null for memory of its own. */
	void* getDIBSection () const { return dib; }

private:
	PixelImage () = default;

	int width {0};
	int height {0};
	std::vector<uint32_t> memory;
	uint32_t* pixels {nullptr};
	void* dib {nullptr};
};

class Graphics : public IPlatformGraphics
{
public:
	explicit Graphics (PixelImage& image);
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

	class Font;

private:
	struct State
	{
		CCoord dx {0.};
		CCoord dy {0.};
		CRect clip; // in pixels of the image
	};
	struct PixelRange
	{
		int left, top, right, bottom; // right and bottom outside
		bool isEmpty () const { return right <= left || bottom <= top; }
	};

	/** Hands the translation and the clip to GDI+; false when there is nothing to draw. */
	bool prepare ();
	/** The pixels whose centres lie in r (image coordinates). */
	PixelRange pixelsInside (const CRect& r) const;
	/** The pixels that r (image coordinates) touches at all. */
	PixelRange pixelsTouched (const CRect& r) const;
	/** The font for desc, made once for as long as these graphics draw; nullptr when GDI+ has
	    none. */
	Font* selectFont (const CFontDesc& desc);

	PixelImage& image;
	void* bitmap {nullptr};   // GpBitmap over the image's pixels
	void* graphics {nullptr}; // GpGraphics drawing on it
	void* stringFormat {nullptr};
	State state;
	std::vector<State> stack;
	bool stateChanged {true};
	std::vector<std::unique_ptr<Font>> fonts;
};

} // namespace Win32
} // namespace VSTGUI
