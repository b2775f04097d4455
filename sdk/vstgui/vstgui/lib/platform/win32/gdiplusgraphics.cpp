/*
 * Draws into images of premultiplied 32-bit pixels: GDI+ fills the anti-aliased shapes and text,
 * while clearing, copying images and gradient colours are worked out directly on the pixels. GDI+
 * is started and stopped once per module by an initializer and a terminator that share one runtime
 * record. A Graphics wraps its PixelImage in a GDI+ bitmap and context when it is built. It keeps
 * the translation and clip in its own State and hands them to GDI+ through prepare only before a
 * GDI+ drawing call. Fonts are made on first use and kept per Graphics, and PNG files are read and
 * written through GDI+'s codecs.
 */
#include "gdiplusgraphics.h"

#include "../../cfont.h"
#include "widestring.h"

#include "public.sdk/source/main/moduleinit.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <utility>

namespace VSTGUI {
namespace Win32 {

// The flat API throughout: MinGW's C++ wrappers keep some GDI+ objects in process-wide caches
// that would outlive GdiplusShutdown.
namespace GP = Gdiplus::DllExports;
using Gdiplus::GpStatus;

static_assert (sizeof (uint32_t) == 4 && sizeof (Gdiplus::ARGB) == 4,
               "a pixel is one 32-bit word, blue in its lowest byte (x86-64 is little-endian)");

namespace {

// Started by the module's first entry call and shut down by its last exit call, never from
// DllMain: GDI+ must not start or stop under the loader lock. GDI+ keeps its hidden window on a
// background thread of its own: with its notification hook instead, that window would belong to
// whichever host thread made the first entry call, which would have to pump messages for as long
// as GDI+ runs and be the one to make the last exit call; a host promises neither.
struct GdiplusRuntime
{
	// Filled by GdiplusStartup; GdiplusShutdown must be given the same value.
	ULONG_PTR token {0};
	// Set only after a successful start, so the terminator makes no shutdown call when the start
	// failed.
	bool running {false};
};

// The one record shared by startGdiplus and stopGdiplus, constructed on its first call.
GdiplusRuntime& runtime ()
{
	static GdiplusRuntime instance;
	return instance;
}

Steinberg::ModuleInitializer startGdiplus (
    [] {
	    auto& s = runtime ();
	    Gdiplus::GdiplusStartupInput input;
	    input.SuppressBackgroundThread = FALSE;
	    if (Gdiplus::GdiplusStartup (&s.token, &input, nullptr) != Gdiplus::Ok)
		    return; // the editor then draws nothing; the module itself still works
	    s.running = true;
    },
    10);

// After everything else that the exit call ends; waits for GDI+'s thread to end.
Steinberg::ModuleTerminator stopGdiplus (
    [] {
	    auto& s = runtime ();
	    if (!s.running)
		    return;
	    Gdiplus::GdiplusShutdown (s.token);
	    // Leaves the record as it was before the start: token zero, not running.
	    s = GdiplusRuntime {};
    },
    5000);

/** Owns one GDI+ object of the flat API. */
template <class T, GpStatus (WINGDIPAPI* Delete) (T*)>
class Owned
{
public:
	Owned () = default;
	// Deletes through the Delete given as template argument; an empty holder deletes nothing.
	~Owned () noexcept
	{
		if (p)
			Delete (p);
	}
	// Copying is deleted so that each object has one owner and is deleted once.
	Owned (const Owned&) = delete;
	Owned& operator= (const Owned&) = delete;
	// Hands the slot to a flat-API call that creates an object. The holder must be empty, since
	// put does not delete what it holds.
	T** put () { return &p; }
	T* get () const { return p; }
	// Gives the object up without deleting it, as the Graphics constructor does with its target
	// bitmap.
	T* release () { return std::exchange (p, nullptr); }
	// Any object held is deleted before the new one is taken.
	void reset (T* object = nullptr)
	{
		if (p)
			Delete (p);
		p = object;
	}
	explicit operator bool () const { return p != nullptr; }

private:
	T* p {nullptr};
};

// GdipDeleteBrush takes any brush; this wrapper has the exact signature that Owned needs for a
// solid fill.
GpStatus WINGDIPAPI deleteBrush (Gdiplus::GpSolidFill* brush)
{
	return GP::GdipDeleteBrush (brush);
}

// Likewise, images are disposed through GdipDisposeImage, typed here for a bitmap.
GpStatus WINGDIPAPI disposeBitmap (Gdiplus::GpBitmap* bitmap)
{
	return GP::GdipDisposeImage (bitmap);
}

using Brush = Owned<Gdiplus::GpSolidFill, deleteBrush>;
using Path = Owned<Gdiplus::GpPath, GP::GdipDeletePath>;
using Bitmap = Owned<Gdiplus::GpBitmap, disposeBitmap>;
using FontFamily = Owned<Gdiplus::GpFontFamily, GP::GdipDeleteFontFamily>;
using FontObject = Owned<Gdiplus::GpFont, GP::GdipDeleteFont>;

// Clamped to 0..255, then rounded to the nearest integer: 1.6 gives 2, -3 gives 0, 300 gives 255.
uint8_t toByte (double value)
{
	return static_cast<uint8_t> (std::lround (std::min (255., std::max (0., value))));
}

/** A colour for GDI+, not premultiplied. */
Gdiplus::ARGB toArgb (const CColor& c, float alpha)
{
	// The colour's byte alpha is scaled by the float alpha, so 200 and 0.5 give 100. Red, green
	// and blue stay unscaled, as GDI+ brushes take them.
	const uint32_t a = toByte (c.alpha * static_cast<double> (alpha));
	return (a << 24) | (uint32_t (c.red) << 16) | (uint32_t (c.green) << 8) | c.blue;
}

/** A colour as a pixel, premultiplied. */
uint32_t toPixel (const CColor& c, double alpha)
{
	// Example: red 255, green 128, blue 0, alpha 128 gives a ≈ 0.502, so the pixel has alpha 128,
	// red 128, green 64 and blue 0.
	const double a = c.normAlpha () * alpha;
	return (uint32_t (toByte (a * 255.)) << 24) | (uint32_t (toByte (c.red * a)) << 16) |
	       (uint32_t (toByte (c.green * a)) << 8) | toByte (c.blue * a);
}

/** Source over destination, both premultiplied. */
uint32_t blend (uint32_t src, uint32_t dst)
{
	// With an opaque source nothing of the destination shows through, so the source is returned as
	// it is.
	const uint32_t inverse = 255 - (src >> 24);
	if (inverse == 0)
		return src;
	uint32_t out = 0;
	for (int shift = 0; shift < 32; shift += 8)
	{
		const uint32_t s = (src >> shift) & 0xff;
		const uint32_t d = (dst >> shift) & 0xff;
		// Each byte, alpha included, is s + d·(255−srcAlpha)/255, rounded. With source alpha 128
		// the inverse is 127: a destination channel of 200 keeps 100, and a source channel of 64
		// makes it 164.
		out |= std::min<uint32_t> (255, s + (d * inverse + 127) / 255) << shift;
	}
	return out;
}

/** A premultiplied pixel scaled by alpha (0 to 255). */
uint32_t scale (uint32_t px, uint32_t alpha)
{
	uint32_t out = 0;
	for (int shift = 0; shift < 32; shift += 8)
		out |= (((px >> shift) & 0xff) * alpha + 127) / 255 << shift;
	return out;
}

bool wrapPixels (const PixelImage& image, Bitmap& bitmap)
{
	// A zero-size image, including one whose allocation failed, gets no bitmap.
	if (image.getWidth () == 0 || image.getHeight () == 0)
		return false;
	auto scan0 = reinterpret_cast<BYTE*> (const_cast<uint32_t*> (image.getPixels ()));
	// The bitmap uses the image's own memory, with a stride of width·4 and no padding, so GDI+
	// drawing lands in the image's pixels.
	return GP::GdipCreateBitmapFromScan0 (image.getWidth (), image.getHeight (), image.getWidth () * 4,
	                                      PixelFormat32bppPARGB, scan0, bitmap.put ()) == Gdiplus::Ok;
}

bool findPngEncoder (CLSID& clsid)
{
	UINT count = 0;
	UINT size = 0;
	if (GP::GdipGetImageEncodersSize (&count, &size) != Gdiplus::Ok || size == 0)
		return false;
	// Pointer-aligned: the list is followed by the strings it points into.
	std::vector<uint64_t> buffer ((size + sizeof (uint64_t) - 1) / sizeof (uint64_t));
	// The byte size is rounded up to whole 64-bit words: 1001 bytes give 126 words.
	auto codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*> (buffer.data ());
	if (GP::GdipGetImageEncoders (count, size, codecs) != Gdiplus::Ok)
		return false;
	// The first encoder whose MIME type is image/png is taken.
	for (UINT i = 0; i < count; ++i)
	{
		if (codecs[i].MimeType && std::wcscmp (codecs[i].MimeType, L"image/png") == 0)
		{
			clsid = codecs[i].Clsid;
			return true;
		}
	}
	return false;
}

void addRoundRect (Gdiplus::GpPath* path, const CRect& r, CCoord radius)
{
	// The radius is limited to half the shorter side: a 10×4 rectangle with radius 5 gets 2,
	// making its short ends semicircles. Zero or less draws a plain rectangle.
	radius = std::min ({radius, r.getWidth () / 2., r.getHeight () / 2.});
	if (radius <= 0.)
	{
		GP::GdipAddPathRectangle (path, static_cast<Gdiplus::REAL> (r.left), static_cast<Gdiplus::REAL> (r.top),
		                          static_cast<Gdiplus::REAL> (r.getWidth ()),
		                          static_cast<Gdiplus::REAL> (r.getHeight ()));
		return;
	}
	// Side of the square that bounds each corner's quarter circle.
	const auto d = static_cast<Gdiplus::REAL> (2. * radius);
	const auto left = static_cast<Gdiplus::REAL> (r.left);
	const auto top = static_cast<Gdiplus::REAL> (r.top);
	const auto right = static_cast<Gdiplus::REAL> (r.right);
	const auto bottom = static_cast<Gdiplus::REAL> (r.bottom);
	// Clockwise from the top-right corner, as on Linux; angles in degrees, y pointing down.
	GP::GdipAddPathArc (path, right - d, top, d, d, 270.f, 90.f);
	GP::GdipAddPathArc (path, right - d, bottom - d, d, d, 0.f, 90.f);
	GP::GdipAddPathArc (path, left, bottom - d, d, d, 90.f, 90.f);
	GP::GdipAddPathArc (path, left, top, d, d, 180.f, 90.f);
	GP::GdipClosePathFigure (path);
}

/** A gradient's stops with alpha applied, premultiplied, from 0 to 1 per channel. */
struct Stop
{
	double position;
	double red, green, blue, alpha;
};

// Before the first stop and after the last, the end colours continue. Inside, upper_bound finds
// the first stop beyond t and interpolates from the one before it, e.g. stops at 0 and 1 with t
// 0.25 give a quarter of the way.
Stop colourAt (const std::vector<Stop>& stops, double t)
{
	if (t <= stops.front ().position)
		return stops.front ();
	if (t >= stops.back ().position)
		return stops.back ();
	auto next = std::upper_bound (stops.begin (), stops.end (), t,
	                              [] (double v, const Stop& s) { return v < s.position; });
	const Stop& b = *next;
	const Stop& a = *(next - 1);
	const double span = b.position - a.position;
	const double f = span > 0. ? (t - a.position) / span : 1.;
	return {t, a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
	        a.blue + (b.blue - a.blue) * f, a.alpha + (b.alpha - a.alpha) * f};
}

} // namespace

//------------------------------------------------------------------------------------------------
PixelImage::PixelImage (int w, int h)
{
	// The limit keeps the stride width·4 within an INT for GDI+. Bad sizes leave a 0×0 image with
	// null pixels.
	if (w <= 0 || h <= 0 || w > INT_MAX / 4)
		return;
	try
	{
		// All zero means fully transparent in premultiplied form.
		memory.assign (static_cast<size_t> (w) * static_cast<size_t> (h), 0u);
	}
	catch (const std::bad_alloc&)
	{
		return; // an image of size 0, as cairo gives for a size it cannot make
	}
	// Width and height are set only after the allocation succeeds, so a failed image reports size
	// 0.
	width = w;
	height = h;
	pixels = memory.data ();
}

std::unique_ptr<PixelImage> PixelImage::createDIBSection (int w, int h)
{
	if (w <= 0 || h <= 0 || w > INT_MAX / 4)
		return nullptr;
	BITMAPINFO info {};
	info.bmiHeader.biSize = sizeof (info.bmiHeader);
	info.bmiHeader.biWidth = w;
	info.bmiHeader.biHeight = -h; // top row first
	info.bmiHeader.biPlanes = 1;
	info.bmiHeader.biBitCount = 32;
	info.bmiHeader.biCompression = BI_RGB;
	void* bits = nullptr;
	// GDI allocates the pixels inside the section; they belong to the HBITMAP, which the
	// destructor deletes.
	HBITMAP section = CreateDIBSection (nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
	if (!section || !bits)
		return nullptr;
	// The private default constructor leaves memory empty, so pixels points only into the section.
	std::unique_ptr<PixelImage> image (new PixelImage);
	image->width = w;
	image->height = h;
	image->pixels = static_cast<uint32_t*> (bits); // zeroed by GDI: transparent
	image->dib = section;
	return image;
}

PixelImage::~PixelImage () noexcept
{
	// Only a DIB section image holds an HBITMAP; memory of its own is freed by the vector.
	if (dib)
		DeleteObject (static_cast<HBITMAP> (dib));
}

CColor PixelImage::getPixel (int x, int y) const
{
	// Coordinates outside the image read as transparent.
	if (x < 0 || y < 0 || x >= width || y >= height)
		return kTransparentCColor;
	const uint32_t px = pixels[static_cast<size_t> (y) * width + x];
	const uint32_t a = px >> 24;
	// With zero alpha no colour can be recovered, so all four channels are 0.
	if (a == 0)
		return CColor (0, 0, 0, 0);
	// Undoes the premultiplication with rounding: channel 64 at alpha 128 gives (16320+64)/128 =
	// 128.
	auto unpremultiply = [a] (uint32_t c) {
		return static_cast<uint8_t> (std::min<uint32_t> (255, (c * 255 + a / 2) / a));
	};
	return CColor (unpremultiply ((px >> 16) & 0xff), unpremultiply ((px >> 8) & 0xff),
	               unpremultiply (px & 0xff), static_cast<uint8_t> (a));
}

bool PixelImage::savePNG (const std::string& path) const
{
	CLSID png;
	Bitmap bitmap;
	// Both the encoder lookup and the wrapping must succeed; an empty image is not saved.
	if (!findPngEncoder (png) || !wrapPixels (*this, bitmap))
		return false;
	const std::wstring widePath = toWide (path);
	// An empty wide path counts as a failure.
	return !widePath.empty () &&
	       GP::GdipSaveImageToFile (bitmap.get (), widePath.c_str (), &png, nullptr) == Gdiplus::Ok;
}

//------------------------------------------------------------------------------------------------
class Graphics::Font
{
public:
	// Name, size and style are the key that selectFont compares.
	std::string name;
	CCoord size;
	int32_t style;
	// Owned here and deleted when the Graphics clears its fonts.
	FontFamily family;
	FontObject font;
	// In pixels, derived from the family's design units in selectFont.
	CCoord ascent {0.};
	CCoord descent {0.};
};

Graphics::Graphics (PixelImage& image) : image (image)
{
	// Set before any GDI+ step, so the clip is the whole image even when setup fails below.
	state.clip = CRect (0, 0, image.getWidth (), image.getHeight ());
	Bitmap target;
	// On failure graphics stays null, and every drawing call returns early.
	if (!wrapPixels (image, target))
		return;
	Gdiplus::GpGraphics* context = nullptr;
	if (GP::GdipGetImageGraphicsContext (target.get (), &context) != Gdiplus::Ok)
		return;
	// The same pixel rules as cairo: pixel centres at half coordinates, anti-aliased edges, grey
	// anti-aliased text (the pixels may be transparent: no ClearType).
	GP::GdipSetSmoothingMode (context, Gdiplus::SmoothingModeAntiAlias);
	GP::GdipSetPixelOffsetMode (context, Gdiplus::PixelOffsetModeHalf);
	GP::GdipSetTextRenderingHint (context, Gdiplus::TextRenderingHintAntiAlias);
	// Measured and drawn without the padding GDI+ adds by default, on one line.
	Gdiplus::GpStringFormat* typographic = nullptr;
	Gdiplus::GpStringFormat* format = nullptr;
	// A clone is changed and later deleted, which leaves the generic typographic format untouched.
	if (GP::GdipStringFormatGetGenericTypographic (&typographic) == Gdiplus::Ok &&
	    GP::GdipCloneStringFormat (typographic, &format) == Gdiplus::Ok)
	{
		INT flags = 0;
		GP::GdipGetStringFormatFlags (format, &flags);
		GP::GdipSetStringFormatFlags (format, flags | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
		                                          Gdiplus::StringFormatFlagsNoWrap |
		                                          Gdiplus::StringFormatFlagsNoClip);
	}
	// Ownership passes to the Graphics only here; an earlier return lets target dispose the
	// bitmap.
	bitmap = target.release ();
	graphics = context;
	// Null if either string-format call failed.
	stringFormat = format;
}

Graphics::~Graphics () noexcept
{
	// Fonts go first, and the context is deleted before the bitmap it draws on.
	fonts.clear ();
	if (stringFormat)
		GP::GdipDeleteStringFormat (static_cast<Gdiplus::GpStringFormat*> (stringFormat));
	if (graphics)
		GP::GdipDeleteGraphics (static_cast<Gdiplus::GpGraphics*> (graphics));
	if (bitmap)
		GP::GdipDisposeImage (static_cast<Gdiplus::GpBitmap*> (bitmap));
}

void Graphics::save ()
{
	// Saves the translation and the clip together.
	stack.push_back (state);
}

void Graphics::restore ()
{
	// A restore without a matching save is ignored.
	if (stack.empty ())
		return;
	state = stack.back ();
	stack.pop_back ();
	// The restored state may differ from what GDI+ holds, so prepare must send it again.
	stateChanged = true;
}

void Graphics::translate (CCoord dx, CCoord dy)
{
	// Translations add up.
	state.dx += dx;
	state.dy += dy;
	stateChanged = true;
}

void Graphics::clipRect (const CRect& r)
{
	// A negative width or height becomes zero, so a reversed rectangle clips everything away.
	CRect inImage (r.left, r.top, r.left + std::max (0., r.getWidth ()), r.top + std::max (0., r.getHeight ()));
	inImage.offset (state.dx, state.dy);
	// The clip is intersected and so only narrows, until restore brings back a saved one.
	state.clip.bound (inImage);
	stateChanged = true;
}

CRect Graphics::getClipBounds () const
{
	CRect r (state.clip);
	// Back into the caller's coordinates: clip (0,0,100,50) with dx 10 gives (−10,0,90,50).
	r.offset (-state.dx, -state.dy);
	return r;
}

bool Graphics::prepare ()
{
	// With no context or an empty clip, callers skip drawing.
	if (!graphics || state.clip.isEmpty ())
		return false;
	// GDI+ state is touched only after save, restore, translate or clipRect changed it.
	if (stateChanged)
	{
		auto g = static_cast<Gdiplus::GpGraphics*> (graphics);
		// The clip is given in the image's pixels, before the translation applies.
		GP::GdipResetWorldTransform (g);
		GP::GdipSetClipRect (g, static_cast<Gdiplus::REAL> (state.clip.left),
		                     static_cast<Gdiplus::REAL> (state.clip.top),
		                     static_cast<Gdiplus::REAL> (state.clip.getWidth ()),
		                     static_cast<Gdiplus::REAL> (state.clip.getHeight ()), Gdiplus::CombineModeReplace);
		// Prepended to the reset matrix, so every coordinate is shifted by the translation first.
		GP::GdipTranslateWorldTransform (g, static_cast<Gdiplus::REAL> (state.dx),
		                                 static_cast<Gdiplus::REAL> (state.dy), Gdiplus::MatrixOrderPrepend);
		stateChanged = false;
	}
	return true;
}

Graphics::PixelRange Graphics::pixelsInside (const CRect& r) const
{
	auto edge = [] (CCoord v, int limit) {
		// A pixel counts when its centre lies in [left, right): left 2.3 and right 5.5 give pixels
		// 2 to 4.
		return static_cast<int> (std::min<CCoord> (limit, std::max (0., std::ceil (v - 0.5))));
	};
	return {edge (r.left, image.getWidth ()), edge (r.top, image.getHeight ()),
	        edge (r.right, image.getWidth ()), edge (r.bottom, image.getHeight ())};
}

Graphics::PixelRange Graphics::pixelsTouched (const CRect& r) const
{
	auto clamp = [] (CCoord v, int limit) {
		return static_cast<int> (std::min<CCoord> (limit, std::max (0., v)));
	};
	// Partly covered pixels count too: 2.3 to 5.5 gives pixels 2 to 5, with right at 6.
	return {clamp (std::floor (r.left), image.getWidth ()), clamp (std::floor (r.top), image.getHeight ()),
	        clamp (std::ceil (r.right), image.getWidth ()), clamp (std::ceil (r.bottom), image.getHeight ())};
}

void Graphics::clear (const CColor& color)
{
	if (!graphics)
		return;
	// Pixels are replaced, not blended, only where their centres lie in the clip; the translation
	// does not apply.
	const auto range = pixelsInside (state.clip);
	const uint32_t px = toPixel (color, 1.);
	for (int y = range.top; y < range.bottom; ++y)
		std::fill_n (image.getPixels () + static_cast<size_t> (y) * image.getWidth () + range.left,
		             std::max (0, range.right - range.left), px);
}

void Graphics::fillRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha)
{
	if (!prepare ())
		return;
	Brush brush;
	Path path;
	// Failing to create either object draws nothing.
	if (GP::GdipCreateSolidFill (toArgb (color, alpha), brush.put ()) != Gdiplus::Ok ||
	    GP::GdipCreatePath (Gdiplus::FillModeWinding, path.put ()) != Gdiplus::Ok)
		return;
	addRoundRect (path.get (), r, radius);
	GP::GdipFillPath (static_cast<Gdiplus::GpGraphics*> (graphics), brush.get (), path.get ());
}

// Strokes are filled outlines: GDI+ pens differ in where they put a line (Wine's ignore the
// half-pixel offset and are not anti-aliased), fills do not.
void Graphics::strokeRoundRect (const CRect& r, CCoord radius, const CColor& color, float alpha,
                                CCoord width)
{
	if (width <= 0. || !prepare ())
		return;
	Brush brush;
	Path path;
	// Alternate filling makes the inner figure cut a hole out of the outer one.
	if (GP::GdipCreateSolidFill (toArgb (color, alpha), brush.put ()) != Gdiplus::Ok ||
	    GP::GdipCreatePath (Gdiplus::FillModeAlternate, path.put ()) != Gdiplus::Ok)
		return;
	// The ring between the outline moved out and in by half the width: arcs grow and shrink by
	// it, and a corner without radius stays square outside (a mitred join) and inside.
	const CCoord half = width / 2.;
	// Example: a 20×10 rectangle with radius 4 and width 2 gives an outer radius of 5, extended by
	// 1, and an inner radius of 3, inset by 1.
	const CCoord corner = std::max (0., std::min ({radius, r.getWidth () / 2., r.getHeight () / 2.}));
	CRect outer (r);
	outer.extend (half, half);
	addRoundRect (path.get (), outer, corner > 0. ? corner + half : 0.);
	CRect inner (r);
	inner.inset (half, half);
	// A stroke as wide as the rectangle leaves no inner figure, and the whole outer shape is
	// filled.
	if (!inner.isEmpty ())
		addRoundRect (path.get (), inner, std::max (0., corner - half));
	GP::GdipFillPath (static_cast<Gdiplus::GpGraphics*> (graphics), brush.get (), path.get ());
}

void Graphics::strokeLine (const CPoint& from, const CPoint& to, const CColor& color, float alpha,
                           CCoord width)
{
	const double dx = to.x - from.x;
	const double dy = to.y - from.y;
	const double length = std::sqrt (dx * dx + dy * dy);
	// A line of no length or no width draws nothing.
	if (width <= 0. || length <= 0. || !prepare ())
		return;
	Brush brush;
	Path path;
	if (GP::GdipCreateSolidFill (toArgb (color, alpha), brush.put ()) != Gdiplus::Ok ||
	    GP::GdipCreatePath (Gdiplus::FillModeWinding, path.put ()) != Gdiplus::Ok)
		return;
	// Butt ends: the line's own length, its width across it.
	const double nx = -dy / length * width / 2.;
	const double ny = dx / length * width / 2.;
	// (nx, ny) is the normal, half the width long. From (0,0) to (10,0) at width 2 it is (0,1),
	// giving corners (0,1), (10,1), (10,−1) and (0,−1).
	const Gdiplus::PointF corners[4] = {
	    {static_cast<Gdiplus::REAL> (from.x + nx), static_cast<Gdiplus::REAL> (from.y + ny)},
	    {static_cast<Gdiplus::REAL> (to.x + nx), static_cast<Gdiplus::REAL> (to.y + ny)},
	    {static_cast<Gdiplus::REAL> (to.x - nx), static_cast<Gdiplus::REAL> (to.y - ny)},
	    {static_cast<Gdiplus::REAL> (from.x - nx), static_cast<Gdiplus::REAL> (from.y - ny)}};
	GP::GdipAddPathPolygon (path.get (), corners, 4);
	GP::GdipFillPath (static_cast<Gdiplus::GpGraphics*> (graphics), brush.get (), path.get ());
}

void Graphics::fillLinearGradient (const CRect& r, CCoord radius, const CGradient::ColorStopMap& stops,
                                   const CPoint& start, const CPoint& end, float alpha)
{
	if (stops.empty () || !prepare ())
		return;
	// GDI+ gradient brushes differ in where they sample a pixel (Wine's at its corner, Windows' at
	// its centre) and cannot continue the end colours: GDI+ only says how much of each pixel the
	// shape covers, and the colours are worked out here at the pixel centres.
	CRect area (r);
	// The area in image pixels, limited to the clip.
	area.offset (state.dx, state.dy);
	area.bound (state.clip);
	// Touched pixels, because partly covered edge pixels also need a colour.
	const auto range = pixelsTouched (area);
	if (range.isEmpty ())
		return;
	// The mask covers exactly the touched range.
	PixelImage coverage (range.right - range.left, range.bottom - range.top);
	{
		Graphics maskGraphics (coverage);
		// Maps image pixel (range.left, range.top) to the mask's pixel (0,0) after the caller's
		// translation.
		maskGraphics.translate (state.dx - range.left, state.dy - range.top);
		CRect clip (state.clip);
		// The clip goes back into caller coordinates, since clipRect adds the translation again.
		clip.offset (-state.dx, -state.dy);
		maskGraphics.clipRect (clip);
		// Opaque white makes each mask pixel's alpha byte equal to its coverage times 255.
		maskGraphics.fillRoundRect (r, radius, kWhiteCColor, 1.f);
	}

	// Stop colours are premultiplied by their own alpha times the float alpha.
	std::vector<Stop> premultiplied;
	for (const auto& stop : stops)
	{
		const double a = stop.second.normAlpha () * alpha;
		premultiplied.push_back ({stop.first, stop.second.normRed () * a, stop.second.normGreen () * a,
		                          stop.second.normBlue () * a, a});
	}
	// The gradient start in image pixels.
	const double sx = start.x + state.dx;
	const double sy = start.y + state.dy;
	const double vx = end.x - start.x;
	const double vy = end.y - start.y;
	const double length2 = vx * vx + vy * vy;
	for (int y = range.top; y < range.bottom; ++y)
	{
		uint32_t* row = image.getPixels () + static_cast<size_t> (y) * image.getWidth ();
		const uint32_t* mask = coverage.getPixels () + static_cast<size_t> (y - range.top) * coverage.getWidth ();
		for (int x = range.left; x < range.right; ++x)
		{
			const uint32_t covered = mask[x - range.left] >> 24;
			if (covered == 0)
				continue;
			// A gradient of no length shows its last colour.
			const double t = length2 > 0. ? ((x + 0.5 - sx) * vx + (y + 0.5 - sy) * vy) / length2 : 1.;
			const Stop c = colourAt (premultiplied, t);
			const double k = covered; // colours are 0 to 1, bytes 0 to 255
			// Scaled by coverage: red 0.5 fully covered gives 128; half covered (128) it gives 64.
			const uint32_t src = (uint32_t (toByte (c.alpha * k)) << 24) | (uint32_t (toByte (c.red * k)) << 16) |
			                     (uint32_t (toByte (c.green * k)) << 8) | toByte (c.blue * k);
			// Composited over the existing pixel, as in drawImage.
			row[x] = blend (src, row[x]);
		}
	}
}

Graphics::Font* Graphics::selectFont (const CFontDesc& desc)
{
	if (!graphics)
		return nullptr;
	const std::string& name = desc.getName ().getString ();
	// A size of zero or less becomes 12 pixels.
	const CCoord size = desc.getSize () > 0 ? desc.getSize () : 12.;
	// Only bold and italic are kept, so other style bits share one cached font.
	const int32_t style = desc.getStyle () & (kBoldFace | kItalicFace);
	for (const auto& f : fonts)
	{
		// Failed entries are cached as well, so a font that could not be made returns nullptr
		// without another attempt.
		if (f->name == name && f->size == size && f->style == style)
			return f->font ? f.get () : nullptr;
	}
	auto font = std::make_unique<Font> ();
	font->name = name;
	font->size = size;
	font->style = style;
	// "Sans" is what Linux calls the default face; Windows has no family of that name.
	std::vector<std::wstring> families;
	// An empty name, or "Sans", goes straight to the fallbacks.
	if (!name.empty () && name != "Sans")
		families.push_back (toWide (name));
	// Fallbacks follow the requested name; the first family GDI+ finds is used.
	for (auto fallback : {L"Segoe UI", L"Microsoft Sans Serif", L"Tahoma", L"Arial", L"DejaVu Sans"})
		families.emplace_back (fallback);
	for (const auto& family : families)
	{
		Gdiplus::GpFontFamily* found = nullptr;
		if (GP::GdipCreateFontFamilyFromName (family.c_str (), nullptr, &found) == Gdiplus::Ok && found)
		{
			font->family.reset (found);
			break;
		}
	}
	if (font->family)
	{
		INT gdiStyle = Gdiplus::FontStyleRegular;
		if (style & kBoldFace)
			gdiStyle |= Gdiplus::FontStyleBold;
		if (style & kItalicFace)
			gdiStyle |= Gdiplus::FontStyleItalic;
		UINT16 em = 0;
		UINT16 cellAscent = 0;
		UINT16 cellDescent = 0;
		Gdiplus::GpFont* made = nullptr;
		// UnitPixel makes size a pixel height rather than points.
		if (GP::GdipCreateFont (font->family.get (), static_cast<Gdiplus::REAL> (size), gdiStyle,
		                        Gdiplus::UnitPixel, &made) == Gdiplus::Ok)
			font->font.reset (made);
		if (font->font && GP::GdipGetEmHeight (font->family.get (), gdiStyle, &em) == Gdiplus::Ok && em > 0 &&
		    GP::GdipGetCellAscent (font->family.get (), gdiStyle, &cellAscent) == Gdiplus::Ok &&
		    GP::GdipGetCellDescent (font->family.get (), gdiStyle, &cellDescent) == Gdiplus::Ok)
		{
			// Example: size 12, em 1000 and cell ascent 900 give an ascent of 10.8 pixels.
			font->ascent = size * cellAscent / em;
			font->descent = size * cellDescent / em;
		}
		else
		{
			// A font without metrics is dropped too, so callers get nullptr.
			font->font.reset ();
		}
	}
	fonts.push_back (std::move (font));
	return fonts.back ()->font ? fonts.back ().get () : nullptr;
}

// On failure ascent and descent are left unchanged.
bool Graphics::getFontMetrics (const CFontDesc& desc, CCoord& ascent, CCoord& descent)
{
	auto font = selectFont (desc);
	if (!font)
		return false;
	ascent = font->ascent;
	descent = font->descent;
	return true;
}

CCoord Graphics::getTextAdvance (const CFontDesc& desc, const char* text)
{
	auto font = selectFont (desc);
	// A null text is treated as empty.
	const std::wstring wide = toWide (text ? text : "");
	// GDI+ takes the length as an INT.
	if (!font || wide.empty () || wide.size () > INT_MAX)
		return 0.;
	Gdiplus::RectF layout (0.f, 0.f, 0.f, 0.f); // no bounds: one line as long as the text
	Gdiplus::RectF bounds;
	if (GP::GdipMeasureString (static_cast<Gdiplus::GpGraphics*> (graphics), wide.c_str (),
	                           static_cast<INT> (wide.size ()), font->font.get (), &layout,
	                           static_cast<Gdiplus::GpStringFormat*> (stringFormat), &bounds, nullptr,
	                           nullptr) != Gdiplus::Ok)
		return 0.;
	// With trailing spaces measured, "a " is wider than "a".
	return bounds.Width;
}

void Graphics::showText (const CFontDesc& desc, const char* text, const CPoint& origin,
                         const CColor& color, float alpha)
{
	auto font = selectFont (desc);
	const std::wstring wide = toWide (text ? text : "");
	if (!font || wide.empty () || wide.size () > INT_MAX || !prepare ())
		return;
	Brush brush;
	if (GP::GdipCreateSolidFill (toArgb (color, alpha), brush.put ()) != Gdiplus::Ok)
		return;
	// GDI+ places a line by its top, the baseline one ascent below it.
	Gdiplus::RectF layout (static_cast<Gdiplus::REAL> (origin.x),
	                       static_cast<Gdiplus::REAL> (origin.y - font->ascent), 0.f, 0.f);
	// Example: baseline 20 and ascent 10.8 put the top at 9.2. The empty layout rectangle, with
	// NoWrap and NoClip, draws the whole line.
	GP::GdipDrawString (static_cast<Gdiplus::GpGraphics*> (graphics), wide.c_str (),
	                    static_cast<INT> (wide.size ()), font->font.get (), &layout,
	                    static_cast<Gdiplus::GpStringFormat*> (stringFormat), brush.get ());
}

void Graphics::drawImage (const IPlatformImage& source, const CRect& dest, const CPoint& offset,
                          float alpha)
{
	// Only PixelImage sources are drawn; other types and empty images are ignored.
	auto src = dynamic_cast<const PixelImage*> (&source);
	if (!src || !graphics || src->getWidth () == 0)
		return;
	// The alpha as a byte: 0.5 gives 128, and 0 draws nothing.
	const uint32_t a = toByte (alpha * 255.);
	if (a == 0)
		return;
	CRect area (dest);
	area.offset (state.dx, state.dy);
	area.bound (state.clip);
	auto range = pixelsInside (area);
	// Whole pixels: the image's top-left corner on the nearest pixel corner.
	const long ox = std::lround (dest.left - offset.x + state.dx);
	const long oy = std::lround (dest.top - offset.y + state.dy);
	// The range is limited to where the source lies: dest.left 10, offset.x 4 and dx 0.4 give ox
	// 6, so image pixel x reads source pixel x − 6.
	range.left = static_cast<int> (std::max<long> (range.left, ox));
	range.top = static_cast<int> (std::max<long> (range.top, oy));
	range.right = static_cast<int> (std::min<long> (range.right, ox + src->getWidth ()));
	range.bottom = static_cast<int> (std::min<long> (range.bottom, oy + src->getHeight ()));
	for (int y = range.top; y < range.bottom; ++y)
	{
		uint32_t* row = image.getPixels () + static_cast<size_t> (y) * image.getWidth ();
		const uint32_t* srcRow = src->getPixels () + static_cast<size_t> (y - oy) * src->getWidth ();
		for (int x = range.left; x < range.right; ++x)
		{
			uint32_t px = srcRow[x - ox];
			// Scaling is skipped at full alpha.
			if (a < 255)
				px = scale (px, a);
			// Fully transparent source pixels leave the destination as it is.
			if (px != 0)
				row[x] = blend (px, row[x]);
		}
	}
}

} // namespace Win32

//------------------------------------------------------------------------------------------------
std::unique_ptr<IPlatformImage> createPlatformImage (int width, int height)
{
	// A size that cannot be made yields a 0×0 image, not nullptr.
	return std::make_unique<Win32::PixelImage> (width, height);
}

std::unique_ptr<IPlatformImage> loadPlatformImage (const std::string& path)
{
	// GDI+ reads other formats too; a bitmap is a PNG here as on Linux.
	static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
	char head[8] = {};
	{
		// u8path reads the path as UTF-8, and the inner scope closes the file before GDI+ opens
		// it.
		std::ifstream in (std::filesystem::u8path (path), std::ios::binary);
		// Files shorter than eight bytes fail the read.
		if (!in.read (head, sizeof (head)) || std::memcmp (head, signature, sizeof (head)) != 0)
			return nullptr;
	}
	const std::wstring widePath = Win32::toWide (path);
	Win32::Bitmap file;
	if (widePath.empty () ||
	    Win32::GP::GdipCreateBitmapFromFile (widePath.c_str (), file.put ()) != Gdiplus::Ok)
		return nullptr;
	UINT width = 0;
	UINT height = 0;
	Win32::GP::GdipGetImageWidth (file.get (), &width);
	Win32::GP::GdipGetImageHeight (file.get (), &height);
	// The same limits as PixelImage, so the stride and the INT rectangle fit.
	if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
		return nullptr;
	auto image = std::make_unique<Win32::PixelImage> (static_cast<int> (width), static_cast<int> (height));
	// Width 0 means the pixel allocation failed.
	if (image->getWidth () == 0)
		return nullptr;
	Gdiplus::Rect all (0, 0, static_cast<INT> (width), static_cast<INT> (height));
	Gdiplus::BitmapData data {};
	data.Width = width;
	data.Height = height;
	data.Stride = static_cast<INT> (width * 4);
	data.PixelFormat = PixelFormat32bppPARGB;
	data.Scan0 = image->getPixels ();
	// With a user buffer GDI+ converts the file's pixels to premultiplied ARGB straight into the
	// image's memory.
	if (Win32::GP::GdipBitmapLockBits (file.get (), &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
	                                   PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
		return nullptr;
	// Unlocking completes the transfer into the buffer.
	Win32::GP::GdipBitmapUnlockBits (file.get (), &data);
	return image;
}

std::unique_ptr<IPlatformGraphics> createPlatformGraphics (IPlatformImage& image)
{
	// Every image of this build is a PixelImage.
	return std::make_unique<Win32::Graphics> (static_cast<Win32::PixelImage&> (image));
}

} // namespace VSTGUI
