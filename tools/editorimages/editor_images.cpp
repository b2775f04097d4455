// Draws the editor's images: the frame strips of its animations, the track buttons and the logo.
// The PNG files in resources/ come from here; run it again after changing a look:
//   editor_images resources
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Rgb
{
	double r, g, b;
};

// Each byte of a 0xRRGGBB value is shifted down, masked and divided by 255 to give a channel in
// 0..1. For example, 0xff0000 gives r 1, g 0 and b 0.
constexpr Rgb hex (unsigned value)
{
	return {((value >> 16) & 0xff) / 255., ((value >> 8) & 0xff) / 255., (value & 0xff) / 255.};
}

constexpr Rgb kAccent = hex (0x7aa2f7);
constexpr Rgb kAccentDark = hex (0x3d59a1);
constexpr Rgb kInk = hex (0xe6e9ef);
constexpr Rgb kBackground = hex (0x16181d);
constexpr Rgb kOffline = hex (0xf87171);
constexpr double kPi = 3.14159265358979323846;

void setColor (cairo_t* cr, const Rgb& c, double alpha = 1.)
{
	cairo_set_source_rgba (cr, c.r, c.g, c.b, alpha);
}

// Traces the outline as four quarter arcs, clockwise from the top-right corner. Cairo joins each
// arc's start to the previous end with a straight line, which draws the edges. r above half of w
// or h makes the arcs cross.
void roundRect (cairo_t* cr, double x, double y, double w, double h, double r)
{
	// Starting a new sub-path keeps the first arc from being joined by a line to an earlier
	// current point.
	cairo_new_sub_path (cr);
	cairo_arc (cr, x + w - r, y + r, r, -kPi / 2, 0);
	cairo_arc (cr, x + w - r, y + h - r, r, 0, kPi / 2);
	cairo_arc (cr, x + r, y + h - r, r, kPi / 2, kPi);
	cairo_arc (cr, x + r, y + r, r, kPi, 3 * kPi / 2);
	cairo_close_path (cr);
}

// Centres by the ink box rather than the advance. Subtracting the bearings moves the glyphs so
// their box's middle falls on (cx, cy). For example, width 10 and x_bearing 1 start the text at cx
// - 6.
void centredText (cairo_t* cr, const std::string& text, double cx, double cy, double size)
{
	cairo_select_font_face (cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
	cairo_set_font_size (cr, size);
	cairo_text_extents_t e;
	cairo_text_extents (cr, text.c_str (), &e);
	cairo_move_to (cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
	cairo_show_text (cr, text.c_str ());
}

/** Draws frames images of width x height stacked vertically, as the animations and buttons read
    them; draw gets the context translated to the frame's top-left corner. */
bool strip (const std::string& path, int width, int height, int frames,
            const std::function<void (cairo_t*, int frame)>& draw)
{
	// All frames share one column. For example, 8 frames of 16 px make a 16 by 128 surface.
	cairo_surface_t* surface = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height * frames);
	cairo_t* cr = cairo_create (surface);
	for (int f = 0; f < frames; ++f)
	{
		// The clip and translation give draw frame-local coordinates and keep it from painting
		// into neighbouring frames. restore removes both before the next frame.
		cairo_save (cr);
		cairo_rectangle (cr, 0, f * height, width, height);
		cairo_clip (cr);
		cairo_translate (cr, 0, f * height);
		draw (cr, f);
		cairo_restore (cr);
	}
	cairo_destroy (cr);
	// The surface is destroyed whether or not writing succeeded. A failure is reported but does
	// not stop the caller.
	const bool ok = cairo_surface_write_to_png (surface, path.c_str ()) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy (surface);
	if (!ok)
		std::fprintf (stderr, "cannot write %s\n", path.c_str ());
	return ok;
}

/** A ring of dots whose brightest dot moves on by one each frame. */
bool spinner (const std::string& path, int size, int frames, const Rgb& color)
{
	// The ring has as many dots as there are frames, so one full turn takes the whole strip.
	return strip (path, size, size, frames, [&] (cairo_t* cr, int f) {
		const double c = size / 2.;
		const double ring = size * 0.36;
		const double dot = size * 0.085;
		for (int i = 0; i < frames; ++i)
		{
			// age counts frames since dot i was brightest. With frames 8, f 1 and i 3, age is 6,
			// which gives alpha 0.4 and a radius 22.5% smaller.
			const int age = (f - i + frames) % frames;
			// Subtracting a quarter turn puts dot 0 at the top. Because y grows downward, later
			// dots go clockwise.
			const double angle = 2 * kPi * i / frames - kPi / 2;
			setColor (cr, color, 1. - 0.8 * age / frames);
			cairo_arc (cr, c + ring * std::cos (angle), c + ring * std::sin (angle), dot * (1. - 0.3 * age / frames),
			           0, 2 * kPi);
			cairo_fill (cr);
		}
	});
}

/** A dot with a ring that swells and fades. */
bool pulse (const std::string& path, int size, int frames, const Rgb& color)
{
	return strip (path, size, size, frames, [&] (cairo_t* cr, int f) {
		const double c = size / 2.;
		// t runs from 0 up to (frames - 1) / frames and never reaches 1. At frame 9 of 10, the
		// ring is at alpha 0.06 and radius 0.434 of size.
		const double t = static_cast<double> (f) / frames;
		setColor (cr, color, 0.6 * (1. - t));
		cairo_set_line_width (cr, 1.5);
		cairo_arc (cr, c, c, size * (0.2 + 0.26 * t), 0, 2 * kPi);
		cairo_stroke (cr);
		// The solid dot is drawn after the ring, so it stays on top of it.
		setColor (cr, color);
		cairo_arc (cr, c, c, size * 0.18, 0, 2 * kPi);
		cairo_fill (cr);
	});
}

/** A track button: released above, pressed below. */
bool trackButton (const std::string& path, int number)
{
	const int w = 40;
	const int h = 36;
	// The frame index doubles as the pressed flag: 0 is released and 1 is pressed.
	return strip (path, w, h, 2, [&] (cairo_t* cr, int pressed) {
		// Insetting by 1 px with a 1 px line keeps the stroke inside the 40 by 36 frame.
		roundRect (cr, 1, 1, w - 2, h - 2, 6);
		setColor (cr, pressed ? kAccent : kAccentDark);
		// fill_preserve keeps the outline path so the border can be stroked over the same shape.
		cairo_fill_preserve (cr);
		setColor (cr, kAccent);
		cairo_set_line_width (cr, 1);
		cairo_stroke (cr);
		// The text colour swaps with the fill so the number stays readable on either background.
		setColor (cr, pressed ? kBackground : kInk);
		centredText (cr, std::to_string (number), w / 2., h / 2., 15);
	});
}

/** Four triangles tiling a square. */
bool logo (const std::string& path)
{
	return strip (path, 24, 24, 1, [&] (cairo_t* cr, int) {
		const Rgb shades[] = {kAccent, kAccentDark, hex (0x8c6cf2), hex (0x5a40c0)};
		const double corners[4][2] = {{2, 2}, {22, 2}, {22, 22}, {2, 22}};
		for (int i = 0; i < 4; ++i)
		{
			// Each triangle joins the centre to two neighbouring corners. (i + 1) % 4 wraps the
			// last one back to the first corner.
			cairo_move_to (cr, 12, 12);
			cairo_line_to (cr, corners[i][0], corners[i][1]);
			cairo_line_to (cr, corners[(i + 1) % 4][0], corners[(i + 1) % 4][1]);
			cairo_close_path (cr);
			setColor (cr, shades[i]);
			cairo_fill (cr);
		}
	});
}

} // namespace

int main (int argc, char** argv)
{
	// A usage error exits with 2, while a failed write exits with 1.
	if (argc != 2)
	{
		std::fprintf (stderr, "usage: editor_images FOLDER\n");
		return 2;
	}
	const std::string folder = std::string (argv[1]) + "/";
	bool ok = spinner (folder + "spinner16.png", 16, 8, kAccent);
	// The call comes before "&& ok" so a failed image does not short-circuit the rest: every image
	// is still attempted.
	ok = spinner (folder + "spinner20.png", 20, 10, hex (0xb79cff)) && ok;
	ok = spinner (folder + "spinner24.png", 24, 12, kInk) && ok;
	ok = pulse (folder + "pulse20.png", 20, 10, kOffline) && ok;
	for (int n = 1; n <= 8; ++n)
		ok = trackButton (folder + "track" + std::to_string (n) + ".png", n) && ok;
	ok = logo (folder + "logo.png") && ok;
	return ok ? 0 : 1;
}
