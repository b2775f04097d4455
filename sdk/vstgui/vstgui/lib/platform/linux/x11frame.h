// The X11 back end: a child window of the host's window, drawn through cairo. Its timers and the
// X connection's events run through the host's run loop (Steinberg::Linux::IRunLoop), on the
// host's UI thread; it starts no thread and no loop of its own. It has an X connection of its
// own, used only inside error traps (x11errortrap.h): a window that the host destroyed before
// removing the editor ends nothing.
#pragma once

#include "../iplatformframe.h"

#include "pluginterfaces/gui/iplugview.h"

#include <memory>
#include <vector>

typedef struct _XDisplay Display;
typedef struct _cairo_surface cairo_surface_t;
union _XEvent;

namespace VSTGUI {
namespace X11 {

/** Settings for PlatformType::kX11EmbedWindowID: the host's run loop, which must be given. */
struct FrameConfig : IPlatformFrameConfig
{
	Steinberg::Linux::IRunLoop* runLoop {nullptr};
};

class Frame : public IPlatformFrame
{
public:
	/** Creates the child window inside parent (an X11 window ID passed as the pointer value),
	    announces it for XEmbed, maps it and registers with the run loop; nullptr on failure. */
	static std::unique_ptr<Frame> create (IPlatformFrameCallback* callback, const CRect& size,
	                                      void* parent, FrameConfig* config);
	~Frame () noexcept override;

	bool setSize (const CRect& size) override;
	void paint (const std::vector<CRect>& rects) override;
	bool startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs) override;
	void stopTimer (IPlatformTimerCallback* timer) override;

	unsigned long getWindow () const { return window; }

private:
	class EventHandler;
	class TimerHandler;

	Frame (IPlatformFrameCallback* callback, Steinberg::Linux::IRunLoop* runLoop);
	/** Reads and dispatches every pending event of the connection. */
	void processEvents ();
	/** Whether our window is gone, as far as the server has told us: the host may have destroyed
	    its window, and ours with it, since events were last read. Inside an error trap. */
	bool noticeDestruction ();
	void handleEvent (_XEvent& event);
	/** Asks the server whether our window is shown. Inside an error trap. */
	bool isViewable ();
	void resizeBackBuffer (int width, int height);

	IPlatformFrameCallback* callback;
	Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
	Display* display {nullptr};
	unsigned long window {0};
	cairo_surface_t* surface {nullptr};
	cairo_surface_t* backBuffer {nullptr};
	EventHandler* eventHandler {nullptr};
	TimerHandler* pollTimer {nullptr};
	std::vector<std::pair<IPlatformTimerCallback*, TimerHandler*>> timers;
	std::vector<CRect> exposed;
	std::shared_ptr<bool> alive;
	bool windowDestroyed {false};
};

} // namespace X11
} // namespace VSTGUI
