/*
 * Runs the editor's child window on the host's run loop. create() opens a private X connection,
 * makes and maps a child of the host's window, and sets up an xlib surface and an RGB24 back
 * buffer of the same size. It then registers an event handler on the connection's descriptor and a
 * poll timer. Those handlers and every started timer reach the Frame through plain pointers, which
 * the destructor clears with detach() before unregistering them. processEvents reads the queue
 * inside an ErrorTrap and hands each event to handleEvent, which paints exposed areas, forwards
 * mouse input and tracks resizes and destruction; the shared alive flag lets paint and the event
 * loop stop when a callback destroys the frame mid-call.
 */
#include "x11frame.h"

#include "x11errortrap.h"

#include "../../cdrawcontext.h"
#include "../cairo/cairographics.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace VSTGUI {
namespace X11 {

using namespace Steinberg;

namespace {

// Polls the connection now and then: Xlib may read events into its queue during other calls,
// after which the descriptor no longer wakes the run loop for them.
constexpr uint32_t kPollInterval = 20;

// Maps X's button and modifier mask to the toolkit's flags, with Mod1 taken as Alt; e.g.
// Button1Mask|ShiftMask gives kLButton|kShift, and bits not listed here add nothing.
CButtonState buttonsFromState (unsigned int state)
{
	int32_t b = 0;
	if (state & Button1Mask)
		b |= kLButton;
	if (state & Button2Mask)
		b |= kMButton;
	if (state & Button3Mask)
		b |= kRButton;
	if (state & ShiftMask)
		b |= kShift;
	if (state & ControlMask)
		b |= kControl;
	if (state & Mod1Mask)
		b |= kAlt;
	return b;
}

// The button that changed in a press or release; any other button number gives 0, which makes
// handleEvent drop the event.
int32_t buttonFlag (unsigned int button)
{
	switch (button)
	{
		case Button1: return kLButton;
		case Button2: return kMButton;
		case Button3: return kRButton;
		default: return 0;
	}
}

// Minimal reference counting for one run-loop interface: the count starts at 1, held by the Frame,
// and release() deletes the object when the count reaches 0.
template <class Interface>
class Handler : public Interface
{
public:
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
	{
		// FUnknown and Interface are both answered with the same object; any other iid yields
		// nullptr and kNoInterface.
		QUERY_INTERFACE (iid, obj, FUnknown::iid, Interface)
		QUERY_INTERFACE (iid, obj, Interface::iid, Interface)
		*obj = nullptr;
		return kNoInterface;
	}
	uint32 PLUGIN_API addRef () override { return ++refCount; }
	uint32 PLUGIN_API release () override
	{
		// The decremented value is kept in a local so that the return reads nothing from the
		// object after delete.
		auto count = --refCount;
		if (count == 0)
			delete this;
		return count;
	}

protected:
	virtual ~Handler () = default;

private:
	std::atomic<uint32> refCount {1};
};

} // namespace

// Called when the connection's descriptor is readable; the Frame's destructor clears frame with
// detach(), so a call arriving after that does nothing.
class Frame::EventHandler final : public Handler<Linux::IEventHandler>
{
public:
	explicit EventHandler (Frame* frame) : frame (frame) {}
	// UI thread, from the host's run loop.
	void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
	{
		if (frame)
			frame->processEvents ();
	}
	void detach () { frame = nullptr; }

private:
	Frame* frame;
};

// With a timer it forwards each tick to that callback; with timer null it is the poll timer and
// reads the connection's events, as EventHandler does.
class Frame::TimerHandler final : public Handler<Linux::ITimerHandler>
{
public:
	TimerHandler (IPlatformTimerCallback* timer, Frame* frame) : timer (timer), frame (frame) {}
	// UI thread, from the host's run loop.
	void PLUGIN_API onTimer () override
	{
		if (timer)
			timer->onPlatformTimer ();
		else if (frame)
			frame->processEvents ();
	}
	void detach ()
	{
		timer = nullptr;
		frame = nullptr;
	}

private:
	IPlatformTimerCallback* timer;
	Frame* frame;
};

// alive starts true and turns false in the destructor; paint, processEvents and the LeaveNotify
// case keep a copy of it to learn that a callback destroyed the frame.
Frame::Frame (IPlatformFrameCallback* callback, Linux::IRunLoop* runLoop)
: callback (callback), runLoop (runLoop), alive (std::make_shared<bool> (true))
{
}

std::unique_ptr<Frame> Frame::create (IPlatformFrameCallback* callback, const CRect& size,
                                      void* parent, FrameConfig* config)
{
	// Every argument is required: parent is the host's window ID and config must carry the run
	// loop.
	if (!callback || !parent || !config || !config->runLoop)
		return nullptr;
	// Each early return below destroys the half-built frame; the destructor copes with any field
	// still at its default.
	std::unique_ptr<Frame> frame (new Frame (callback, config->runLoop));
	frame->display = XOpenDisplay (nullptr);
	if (!frame->display)
		return nullptr;
	::Display* d = frame->display;
	// The host's window ID travels in the pointer's bits; e.g. a pointer value of 0x3a00007 names
	// window 0x3a00007.
	const auto parentWindow = static_cast<::Window> (reinterpret_cast<uintptr_t> (parent));
	// Sizes below 1 become 1, since X takes no zero-sized window; e.g. a 0 x 300.7 rect gives 1 x
	// 300 after truncation.
	const auto width = static_cast<unsigned> (std::max (1., size.getWidth ()));
	const auto height = static_cast<unsigned> (std::max (1., size.getHeight ()));

	// One trap guards every X call until return; failed() syncs, so a bad parent ID shows here
	// rather than during a later call.
	ErrorTrap trap (d);
	XWindowAttributes parentAttributes {};
	// The parent's visual is needed for the cairo surface, because the child is created with
	// CopyFromParent.
	Status ok = XGetWindowAttributes (d, parentWindow, &parentAttributes);
	if (trap.failed () || !ok)
		return nullptr;

	XSetWindowAttributes attributes {};
	attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
	                        EnterWindowMask | LeaveWindowMask | StructureNotifyMask;
	// Without a background pixmap the server leaves exposed areas as they are; paint covers them
	// from the back buffer.
	attributes.background_pixmap = None;
	attributes.border_pixel = 0;
	frame->window = XCreateWindow (d, parentWindow, 0, 0, width, height, 0, CopyFromParent, InputOutput,
	                               CopyFromParent, CWEventMask | CWBackPixmap | CWBorderPixel, &attributes);
	// Hosts read this as soon as the window exists: XEmbed version 0, "mapped" flag clear.
	Atom xembedInfo = XInternAtom (d, "_XEMBED_INFO", False);
	// Xlib takes format-32 property data as an array of long.
	long info[2] = {0, 0};
	XChangeProperty (d, frame->window, xembedInfo, xembedInfo, 32, PropModeReplace,
	                 reinterpret_cast<unsigned char*> (info), 2);
	// Hosts that map embedded windows themselves are not harmed by this; others need it.
	XMapWindow (d, frame->window);
	// windowDestroyed is set so the destructor's check skips XDestroyWindow on a window whose
	// creation failed.
	if (trap.failed ())
	{
		frame->windowDestroyed = true;
		return nullptr;
	}
	// The back buffer is opaque RGB24, which is why paint clears each rect to black before the
	// views draw over it.
	frame->surface = cairo_xlib_surface_create (d, frame->window, parentAttributes.visual, width, height);
	frame->backBuffer = cairo_image_surface_create (CAIRO_FORMAT_RGB24, static_cast<int> (width),
	                                                static_cast<int> (height));

	// The frame holds the initial reference; if registration fails, the destructor detaches,
	// unregisters and releases the handler.
	frame->eventHandler = new EventHandler (frame.get ());
	if (frame->runLoop->registerEventHandler (frame->eventHandler, ConnectionNumber (d)) != kResultOk)
		return nullptr;
	// The poll timer is optional: when the run loop refuses it, the descriptor alone drives event
	// reading.
	frame->pollTimer = new TimerHandler (nullptr, frame.get ());
	if (frame->runLoop->registerTimer (frame->pollTimer, kPollInterval) != kResultOk)
	{
		frame->pollTimer->release ();
		frame->pollTimer = nullptr;
	}
	// Sends the window and property requests now rather than when the next event is read.
	XFlush (d);
	return frame;
}

// Order matters: alive turns false first so any paint or event loop up the stack stops; handlers
// are detached before they are unregistered; X resources come last, inside a trap.
Frame::~Frame () noexcept
{
	*alive = false;
	for (auto& t : timers)
	{
		t.second->detach ();
		runLoop->unregisterTimer (t.second);
		t.second->release ();
	}
	timers.clear ();
	if (pollTimer)
	{
		pollTimer->detach ();
		runLoop->unregisterTimer (pollTimer);
		pollTimer->release ();
	}
	if (eventHandler)
	{
		eventHandler->detach ();
		runLoop->unregisterEventHandler (eventHandler);
		eventHandler->release ();
	}
	if (backBuffer)
		cairo_surface_destroy (backBuffer);
	if (display)
	{
		ErrorTrap trap (display); // the host may have destroyed its window, and ours with it
		// The xlib surface goes before its window and connection.
		if (surface)
			cairo_surface_destroy (surface);
		// Skips XDestroyWindow when a DestroyNotify for our window has arrived or creation failed.
		if (window && !noticeDestruction ())
			XDestroyWindow (display, window);
		XCloseDisplay (display); // reads what the server still has to say, inside the trap
	}
}

// Looks for a DestroyNotify of our window among the events Xlib already has or can read, removing
// it from the queue; once true, the result stays true.
bool Frame::noticeDestruction ()
{
	XEvent event;
	if (!windowDestroyed && XCheckTypedWindowEvent (display, window, DestroyNotify, &event))
		windowDestroyed = true;
	return windowDestroyed;
}

// Window, xlib surface and back buffer are resized together with the same 1-pixel minimum as
// create; returns false once the window is gone.
bool Frame::setSize (const CRect& size)
{
	const auto width = static_cast<int> (std::max (1., size.getWidth ()));
	const auto height = static_cast<int> (std::max (1., size.getHeight ()));
	ErrorTrap trap (display);
	if (noticeDestruction ())
		return false;
	XResizeWindow (display, window, static_cast<unsigned> (width), static_cast<unsigned> (height));
	cairo_xlib_surface_set_size (surface, width, height);
	resizeBackBuffer (width, height);
	XFlush (display);
	return true;
}

// Draws every rect into the back buffer first, then copies all of them to the window with a single
// fill.
void Frame::paint (const std::vector<CRect>& rects)
{
	if (rects.empty () || !backBuffer)
		return;
	ErrorTrap trap (display);
	if (noticeDestruction ())
		return;
	// A callback may destroy the frame; the copied token tells paint when that has happened.
	auto token = alive;
	// The views draw into an image in memory, which is then copied to the window: no flicker, no
	// leftovers below transparent views, and text is rendered the same way as in memory.
	cairo_t* cr = cairo_create (backBuffer);
	for (const auto& r : rects)
	{
		// Each rect is cleared to black with SOURCE and drawing then returns to OVER, so the views
		// blend over a known background rather than over what was painted there before.
		cairo_save (cr);
		cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
		cairo_clip (cr);
		cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
		cairo_set_source_rgb (cr, 0., 0., 0.);
		cairo_paint (cr);
		cairo_set_operator (cr, CAIRO_OPERATOR_OVER);
		{
			// Graphics and context are scoped so that they end before cairo_restore pops the clip.
			Cairo::Graphics graphics (cr);
			CDrawContext context (graphics);
			callback->platformDrawRect (&context, r);
		}
		cairo_restore (cr);
		// The frame was destroyed by the callback, so no further rect is drawn.
		if (!*token)
			break;
	}
	cairo_destroy (cr);
	if (!*token)
		return;
	// Finishes pending drawing on the back buffer before it is read as a source.
	cairo_surface_flush (backBuffer);
	cr = cairo_create (surface);
	cairo_set_source_surface (cr, backBuffer, 0, 0);
	cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
	// All rects form one path, so a single fill copies them; SOURCE replaces the window's pixels.
	for (const auto& r : rects)
		cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
	cairo_fill (cr);
	cairo_destroy (cr);
	cairo_surface_flush (surface);
	XFlush (display);
}

// A failed query gives false as well, e.g. when the window is gone.
bool Frame::isViewable ()
{
	XWindowAttributes attributes {};
	return XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
}

// An unchanged size returns early, so a ConfigureNotify that only moves the window costs nothing;
// otherwise the old pixels are copied to the top-left of the new buffer.
void Frame::resizeBackBuffer (int width, int height)
{
	if (backBuffer && cairo_image_surface_get_width (backBuffer) == width &&
	    cairo_image_surface_get_height (backBuffer) == height)
		return;
	auto next = cairo_image_surface_create (CAIRO_FORMAT_RGB24, width, height);
	if (backBuffer)
	{
		cairo_t* cr = cairo_create (next);
		cairo_set_source_surface (cr, backBuffer, 0, 0);
		cairo_paint (cr);
		cairo_destroy (cr);
		cairo_surface_destroy (backBuffer);
	}
	backBuffer = next;
}

// Starting a timer again replaces its handler, so each callback has at most one entry in timers.
bool Frame::startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs)
{
	stopTimer (timer);
	auto handler = new TimerHandler (timer, this);
	// When registration fails, the handler's only reference is dropped here.
	if (runLoop->registerTimer (handler, intervalMs) != kResultOk)
	{
		handler->release ();
		return false;
	}
	timers.emplace_back (timer, handler);
	return true;
}

// The entry is erased and the handler detached before unregistering, so any later onTimer on that
// handler calls nothing.
void Frame::stopTimer (IPlatformTimerCallback* timer)
{
	auto it = std::find_if (timers.begin (), timers.end (),
	                        [timer] (const auto& t) { return t.first == timer; });
	if (it == timers.end ())
		return;
	TimerHandler* handler = it->second;
	timers.erase (it);
	handler->detach ();
	runLoop->unregisterTimer (handler);
	handler->release ();
}

void Frame::processEvents ()
{
	auto token = alive;
	ErrorTrap trap (display); // our errors are read with the events
	// Stops when a handler destroyed the frame or the window was destroyed, since further requests
	// on window would only fail.
	while (*token && !windowDestroyed && XPending (display) > 0)
	{
		XEvent event;
		XNextEvent (display, &event);
		handleEvent (event);
	}
	// Sends what the callbacks asked for, unless the frame or window is gone.
	if (*token && !windowDestroyed)
		XFlush (display);
}

void Frame::handleEvent (XEvent& event)
{
	switch (event.type)
	{
		case Expose:
		{
			const auto& e = event.xexpose;
			// Expose rects arrive as a series whose last event has count 0; they are collected and
			// then painted in one go.
			exposed.emplace_back (e.x, e.y, e.x + e.width, e.y + e.height);
			if (e.count == 0)
			{
				// A moved-from vector is valid but unspecified, so clear() makes exposed empty for
				// the next series.
				auto rects = std::move (exposed);
				exposed.clear ();
				paint (rects);
			}
			break;
		}
		case ButtonPress:
		{
			const auto& e = event.xbutton;
			// The state mask describes the buttons held before this event, so flag adds the button
			// that changed.
			if (auto flag = buttonFlag (e.button))
			{
				CPoint where (e.x, e.y);
				callback->platformOnMouseDown (where, CButtonState (buttonsFromState (e.state) () | flag));
			}
			break;
		}
		case ButtonRelease:
		{
			const auto& e = event.xbutton;
			if (auto flag = buttonFlag (e.button))
			{
				CPoint where (e.x, e.y);
				callback->platformOnMouseUp (where, CButtonState (buttonsFromState (e.state) () | flag));
			}
			break;
		}
		case MotionNotify:
		{
			// Only the latest of consecutive moves matters; a move after a press or a release must
			// stay after it.
			XEvent next;
			// Only events already queued are looked at, with no read from the socket; e.g. queued
			// moves to (10,10), (12,11) and (15,13) become one move to (15,13), and any other
			// event or window ends the merge.
			while (XEventsQueued (display, QueuedAlready) > 0 && XPeekEvent (display, &next) &&
			       next.type == MotionNotify && next.xmotion.window == window)
				XNextEvent (display, &event);
			const auto& e = event.xmotion;
			CPoint where (e.x, e.y);
			callback->platformOnMouseMoved (where, buttonsFromState (e.state));
			break;
		}
		case EnterNotify:
		{
			const auto& e = event.xcrossing;
			CPoint where (e.x, e.y);
			// Entering is reported as a move so that views see the pointer at once.
			callback->platformOnMouseMoved (where, buttonsFromState (e.state));
			break;
		}
		case LeaveNotify:
		{
			const auto& e = event.xcrossing;
			CPoint where (e.x, e.y);
			// The server ends a press's grab when its window becomes unviewable (the host hid
			// its window mid-press): the release then goes elsewhere, so the press ends here.
			if ((e.state & (Button1Mask | Button2Mask | Button3Mask)) && !isViewable ())
			{
				// A host that hears the end of the edit may remove the editor, and us with it.
				auto token = alive;
				callback->platformOnMouseCancel ();
				if (!*token)
					break;
			}
			// The exit is still reported after a cancel.
			callback->platformOnMouseExited (where, buttonsFromState (e.state));
			break;
		}
		case ConfigureNotify:
		{
			const auto& e = event.xconfigure;
			// The xlib surface is told the new size because it does not follow the window by
			// itself; sizes get the same 1-pixel minimum as setSize.
			if (e.window == window)
			{
				cairo_xlib_surface_set_size (surface, std::max (1, e.width), std::max (1, e.height));
				resizeBackBuffer (std::max (1, e.width), std::max (1, e.height));
			}
			break;
		}
		case DestroyNotify:
			// From now on processEvents stops reading, and setSize and paint return early.
			if (event.xdestroywindow.window == window)
				windowDestroyed = true;
			break;
		default: break;
	}
}

} // namespace X11
} // namespace VSTGUI
