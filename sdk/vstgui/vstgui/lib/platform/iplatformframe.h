// The toolkit's platform layer: a window (or an image in memory) to draw on, its mouse input and
// its timers. Every back end implements IPlatformFrame; CFrame is its callback. All of it runs
// on the UI thread: back ends deliver input and timers from the host's run loop.
#pragma once

#include "../cbuttonstate.h"
#include "../crect.h"
#include "../vstguifwd.h"

#include <memory>
#include <vector>

namespace VSTGUI {

enum class PlatformType
{
	kHWND,             // Windows: an HWND
	kX11EmbedWindowID, // Linux: an X11 window ID given as the pointer value
	kOffscreen,        // no window: an image in memory (tests, screenshots)
#if defined(_WIN32)
	kDefaultNative = kHWND
#else
	kDefaultNative = kX11EmbedWindowID
#endif
};

/** Back-end specific settings for opening a frame. */
class IPlatformFrameConfig
{
public:
	virtual ~IPlatformFrameConfig () noexcept = default;
};

class IPlatformFrameCallback
{
public:
	virtual ~IPlatformFrameCallback () noexcept = default;
	/** Draw rect (frame coordinates) with context, which is clipped to it. */
	virtual void platformDrawRect (CDrawContext* context, const CRect& rect) = 0;
	// Mouse input in frame coordinates.
	virtual CMouseEventResult platformOnMouseDown (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseUp (CPoint& where, const CButtonState& buttons) = 0;
	virtual CMouseEventResult platformOnMouseMoved (CPoint& where, const CButtonState& buttons) = 0;
	/** The mouse left the window. */
	virtual CMouseEventResult platformOnMouseExited (CPoint& where, const CButtonState& buttons) = 0;
	/** A press ended without its release (another window took the mouse): the pressed view
	    cancels what the press began, and the release, if it still comes, does nothing more. */
	virtual CMouseEventResult platformOnMouseCancel () = 0;
};

class IPlatformTimerCallback
{
public:
	virtual ~IPlatformTimerCallback () noexcept = default;
	virtual void onPlatformTimer () = 0;
};

class IPlatformFrame
{
public:
	virtual ~IPlatformFrame () noexcept = default;
	virtual bool setSize (const CRect& size) = 0;
	/** Draws the rects now, each through the callback's platformDrawRect. */
	virtual void paint (const std::vector<CRect>& rects) = 0;
	/** Calls timer every interval milliseconds until stopTimer; starting again changes the
	    interval. A timer may be stopped from inside any timer's call. */
	virtual bool startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs) = 0;
	virtual void stopTimer (IPlatformTimerCallback* timer) = 0;
};

/** Opens the back end for type; nullptr when the type is not available or opening fails. */
std::unique_ptr<IPlatformFrame> createPlatformFrame (IPlatformFrameCallback* callback,
                                                     const CRect& size, void* parent,
                                                     PlatformType type, IPlatformFrameConfig* config);

} // namespace VSTGUI
