/*
 * X11 host side for editor tests. HostWindow opens the default display, creates a black
 * override-redirect window at the root's top-left corner and blocks until the server reports it
 * mapped. The inspection methods query the live server for child windows, viewability, 32-bit
 * properties, the colour of one pixel and a PNG capture through cairo. If the display cannot be
 * opened, display stays null and no window is created.
 */
#include "hostwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

namespace X11Host {

HostWindow::HostWindow (int width, int height)
{
	display = XOpenDisplay (nullptr);
	if (!display)
		return;
	const int screen = DefaultScreen (display);
	XSetWindowAttributes attributes {};
	attributes.background_pixel = BlackPixel (display, screen);
	attributes.event_mask = StructureNotifyMask;
	attributes.override_redirect = True; // no window manager places it elsewhere
	window = XCreateWindow (display, RootWindow (display, screen), 0, 0, static_cast<unsigned> (width),
	                        static_cast<unsigned> (height), 0, CopyFromParent, InputOutput,
	                        CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
	XMapWindow (display, window);
	XEvent event;
	do
	{
		// Mapping is asynchronous. XWindowEvent blocks for the next structure event on this
		// window, and the loop skips others until MapNotify, so tests start with a mapped window.
		XWindowEvent (display, window, StructureNotifyMask, &event);
	} while (event.type != MapNotify);
	XSync (display, False);
}

HostWindow::~HostWindow ()
{
	if (display)
	{
		if (window)
			XDestroyWindow (display, window);
		XCloseDisplay (display);
	}
}

std::vector<unsigned long> HostWindow::getChildren (unsigned long w) const
{
	std::vector<unsigned long> result;
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	// A w of 0 stands for this host window.
	if (XQueryTree (display, w ? w : window, &root, &parent, &children, &count))
	{
		for (unsigned int i = 0; i < count; ++i)
			result.push_back (children[i]);
		if (children)
			XFree (children);
	}
	return result;
}

bool HostWindow::isViewable (unsigned long w) const
{
	XWindowAttributes a;
	return XGetWindowAttributes (display, w, &a) && a.map_state == IsViewable;
}

std::vector<long> HostWindow::getCardinalProperty (unsigned long w, const char* name, std::string* type) const
{
	std::vector<long> values;
	Atom atom = XInternAtom (display, name, False);
	Atom actualType;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	// The length argument counts 4-byte units, so at most 64 values are read. Values are filled
	// only for format 32, but the type name is reported whatever the format.
	if (XGetWindowProperty (display, w, atom, 0, 64, False, AnyPropertyType, &actualType, &format,
	                        &count, &after, &data) == Success &&
	    data)
	{
		if (format == 32)
		{
			auto longs = reinterpret_cast<long*> (data); // format 32 comes as longs in Xlib
			values.assign (longs, longs + count);
		}
		if (type && actualType != None)
		{
			char* typeName = XGetAtomName (display, actualType);
			*type = typeName ? typeName : "";
			if (typeName)
				XFree (typeName);
		}
		XFree (data);
	}
	return values;
}

Rgb HostWindow::getPixel (unsigned long w, int x, int y) const
{
	Rgb rgb;
	XImage* image = XGetImage (display, w, x, y, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return rgb;
	unsigned long p = XGetPixel (image, 0, 0);
	auto channel = [p] (unsigned long mask) {
		if (!mask)
			return uint8_t (0);
		int shift = 0;
		while (!((mask >> shift) & 1))
			++shift;
		// channel scales a masked field to 0..255. For a 0xF800 mask, shift is 11 and max is 31,
		// so a field of 31 gives 255 and 16 gives 131.
		unsigned long max = mask >> shift;
		return static_cast<uint8_t> (((p & mask) >> shift) * 255 / max);
	};
	rgb.red = channel (image->red_mask);
	rgb.green = channel (image->green_mask);
	rgb.blue = channel (image->blue_mask);
	XDestroyImage (image);
	return rgb;
}

bool HostWindow::savePNG (unsigned long w, const std::string& path) const
{
	XWindowAttributes a;
	if (!XGetWindowAttributes (display, w, &a))
		return false;
	cairo_surface_t* source = cairo_xlib_surface_create (display, w, a.visual, a.width, a.height);
	cairo_surface_t* image = cairo_image_surface_create (CAIRO_FORMAT_RGB24, a.width, a.height);
	cairo_t* cr = cairo_create (image);
	// Painting the window's surface onto an image surface copies its pixels, which are then
	// written to the file; RGB24 keeps no alpha.
	cairo_set_source_surface (cr, source, 0, 0);
	cairo_paint (cr);
	cairo_destroy (cr);
	bool ok = cairo_surface_write_to_png (image, path.c_str ()) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy (image);
	cairo_surface_destroy (source);
	return ok;
}

void HostWindow::sync () const
{
	XSync (display, False);
}

void HostWindow::destroyWindow ()
{
	if (!window)
		return;
	XDestroyWindow (display, window);
	// Zeroed so the destructor does not destroy the window a second time.
	window = 0;
	XSync (display, False);
}

} // namespace X11Host
