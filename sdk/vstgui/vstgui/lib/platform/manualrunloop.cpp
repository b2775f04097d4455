#include "manualrunloop.h"

#include "../cdrawcontext.h"
#include "../crenderedimage.h"

#include <cairo.h>

#include <algorithm>

namespace VSTGUI {

void ManualRunLoop::add (IPlatformTimerCallback* timer, uint32_t intervalMs)
{
	remove (timer);
	if (intervalMs > 0)
		timers.push_back ({timer, intervalMs, clock + intervalMs});
}

void ManualRunLoop::remove (IPlatformTimerCallback* timer)
{
	timers.erase (std::remove_if (timers.begin (), timers.end (),
	                              [timer] (const Entry& e) { return e.timer == timer; }),
	              timers.end ());
}

void ManualRunLoop::advance (uint32_t ms)
{
	const uint64_t end = clock + ms;
	while (true)
	{
		auto next = std::min_element (timers.begin (), timers.end (),
		                              [] (const Entry& a, const Entry& b) { return a.due < b.due; });
		if (next == timers.end () || next->due > end)
			break;
		clock = next->due;
		next->due += next->interval;
		// The call may add or remove timers, this one included.
		next->timer->onPlatformTimer ();
	}
	clock = end;
}

OffscreenPlatformFrame::OffscreenPlatformFrame (IPlatformFrameCallback* callback, const CRect& size,
                                                ManualRunLoop* runLoop)
: callback (callback), runLoop (runLoop)
{
	setSize (size);
}

OffscreenPlatformFrame::~OffscreenPlatformFrame () noexcept
{
	if (runLoop)
	{
		for (auto* t : ownTimers)
			runLoop->remove (t);
	}
}

bool OffscreenPlatformFrame::setSize (const CRect& size)
{
	auto next = std::make_unique<CRenderedImage> (static_cast<int> (size.getWidth ()),
	                                              static_cast<int> (size.getHeight ()));
	if (image)
	{
		cairo_t* cr = cairo_create (next->getSurface ());
		cairo_set_source_surface (cr, image->getSurface (), 0, 0);
		cairo_paint (cr);
		cairo_destroy (cr);
	}
	image = std::move (next);
	return true;
}

void OffscreenPlatformFrame::paint (const std::vector<CRect>& rects)
{
	cairo_t* cr = cairo_create (image->getSurface ());
	for (const auto& r : rects)
	{
		painted.push_back (r);
		cairo_save (cr);
		cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
		cairo_clip (cr);
		cairo_set_operator (cr, CAIRO_OPERATOR_CLEAR);
		cairo_paint (cr);
		cairo_set_operator (cr, CAIRO_OPERATOR_OVER);
		{
			CDrawContext context (cr);
			callback->platformDrawRect (&context, r);
		}
		cairo_restore (cr);
	}
	cairo_destroy (cr);
	cairo_surface_flush (image->getSurface ());
}

bool OffscreenPlatformFrame::startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs)
{
	if (!runLoop)
		return false;
	runLoop->add (timer, intervalMs);
	if (std::find (ownTimers.begin (), ownTimers.end (), timer) == ownTimers.end ())
		ownTimers.push_back (timer);
	return true;
}

void OffscreenPlatformFrame::stopTimer (IPlatformTimerCallback* timer)
{
	if (runLoop)
		runLoop->remove (timer);
	ownTimers.erase (std::remove (ownTimers.begin (), ownTimers.end (), timer), ownTimers.end ());
}

} // namespace VSTGUI
