/*
 * Sends synthetic pointer input through the XTEST extension on the host's connection. Each call
 * syncs, so the server has processed the event before the test goes on.
 */
#include "xinput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace X11Host {

XInput::XInput (Display* display) : display (display)
{
	int eventBase, errorBase, major, minor;
	available = display && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
}

void XInput::moveTo (unsigned long window, int x, int y)
{
	int rootX = 0, rootY = 0;
	Window child;
	Window root = DefaultRootWindow (display);
	// XTEST motion takes root coordinates, so the window-relative point is translated first.
	XTranslateCoordinates (display, window, root, x, y, &rootX, &rootY, &child);
	XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
	XSync (display, False);
}

void XInput::press (unsigned int button)
{
	XTestFakeButtonEvent (display, button, True, CurrentTime);
	XSync (display, False);
}

void XInput::release (unsigned int button)
{
	XTestFakeButtonEvent (display, button, False, CurrentTime);
	XSync (display, False);
}

void XInput::click (unsigned long window, int x, int y, unsigned int button)
{
	moveTo (window, x, y);
	press (button);
	release (button);
}

} // namespace X11Host
