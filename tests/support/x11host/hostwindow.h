// The host's window: a top-level X11 window on the test's display that editors are embedded in.
// It has its own connection to the server, as a host's would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace X11Host {

struct Rgb
{
	uint8_t red {0};
	uint8_t green {0};
	uint8_t blue {0};
	bool operator== (const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

class HostWindow
{
public:
	/** Opens a connection to $DISPLAY and shows a window of the given size at (0, 0). */
	HostWindow (int width, int height);
	~HostWindow ();
	HostWindow (const HostWindow&) = delete;
	HostWindow& operator= (const HostWindow&) = delete;

	bool isOpen () const { return window != 0; }
	Display* getDisplay () const { return display; }
	unsigned long getWindow () const { return window; }
	/** The window ID as IPlugView::attached expects it. */
	void* getParentHandle () const { return reinterpret_cast<void*> (static_cast<uintptr_t> (window)); }

	/** Direct children of window (of the host window when 0). */
	std::vector<unsigned long> getChildren (unsigned long window = 0) const;
	bool isViewable (unsigned long window) const;
	/** The 32-bit values of a property of window (empty when it has none). */
	std::vector<long> getCardinalProperty (unsigned long window, const char* name, std::string* type = nullptr) const;
	/** The colour at (x, y) of window as the server shows it. */
	Rgb getPixel (unsigned long window, int x, int y) const;
	/** Saves what the server shows in window as a PNG. */
	bool savePNG (unsigned long window, const std::string& path) const;
	/** Waits for the server to have handled every request. */
	void sync () const;
	/** Destroys the window (and every window inside it) and waits for the server to have done
	    it, as a host that closes its window before it removes the editor. */
	void destroyWindow ();

private:
	Display* display {nullptr};
	unsigned long window {0};
};

} // namespace X11Host
