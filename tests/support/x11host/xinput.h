// Real input for tests: pointer moves and button presses made by the X server itself (XTEST), so
// they reach whichever window lies under the pointer exactly as a user's would.
#pragma once

typedef struct _XDisplay Display;

namespace X11Host {

class XInput
{
public:
	/** Uses the host's connection; false from isAvailable when the server lacks XTEST. */
	explicit XInput (Display* display);
	bool isAvailable () const { return available; }

	/** Moves the pointer to (x, y) in window's coordinates. */
	void moveTo (unsigned long window, int x, int y);
	void press (unsigned int button = 1);
	void release (unsigned int button = 1);
	void click (unsigned long window, int x, int y, unsigned int button = 1);

private:
	Display* display;
	bool available {false};
};

} // namespace X11Host
