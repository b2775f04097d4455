/*
 * Runs timers on a clock that only advance() moves, and backs a frame that draws into a
 * CRenderedImage instead of a window. ManualRunLoop keeps one entry per callback, holding its
 * interval and next due time, and advance() fires the entries in due order up to the target time.
 * OffscreenPlatformFrame registers its timers there and remembers them so its destructor can
 * remove them; its paint records each rect and draws the views into the image.
 */
#include "manualrunloop.h"

#include "../cdrawcontext.h"
#include "iplatformgraphics.h"

#include <algorithm>

namespace VSTGUI {

// Adding a timer again restarts it from the current clock, and an interval of 0 only removes it;
// e.g. at clock 100, add(t, 30) makes t due at 130.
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

// Fires the earliest due timer again and again, so timers with different intervals interleave in
// time order; e.g. from clock 0, advance(100) fires a 30 ms timer at 30, 60 and 90, then leaves
// clock at 100 with the next one due at 120.
void ManualRunLoop::advance (uint32_t ms)
{
	const uint64_t end = clock + ms;
	while (true)
	{
		// Searched afresh each round because the callback may have changed the vector, which would
		// invalidate next.
		auto next = std::min_element (timers.begin (), timers.end (),
		                              [] (const Entry& a, const Entry& b) { return a.due < b.due; });
		if (next == timers.end () || next->due > end)
			break;
		// clock moves to the due time before the call, so now() gives the firing time inside the
		// callback.
		clock = next->due;
		// due is advanced before the call, since next may be invalid afterwards.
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
	// image starts null, so this first setSize only creates the image.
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
	// On a resize the old contents are kept at the top-left; when either image has no platform
	// image, the copy is skipped.
	if (image && image->getPlatformImage () && next->getPlatformImage ())
	{
		auto graphics = createPlatformGraphics (*next->getPlatformImage ());
		graphics->drawImage (*image->getPlatformImage (),
		                     CRect (0, 0, image->getWidth (), image->getHeight ()), CPoint (), 1.f);
	}
	image = std::move (next);
	return true;
}

void OffscreenPlatformFrame::paint (const std::vector<CRect>& rects)
{
	if (!image->getPlatformImage ())
		return;
	auto graphics = createPlatformGraphics (*image->getPlatformImage ());
	for (const auto& r : rects)
	{
		painted.push_back (r);
		graphics->save ();
		graphics->clipRect (r);
		// Clearing to transparent inside the clip gives each rect a fresh background, so the image
		// holds only this draw.
		graphics->clear (kTransparentCColor);
		{
			CDrawContext context (*graphics);
			callback->platformDrawRect (&context, r);
		}
		graphics->restore ();
	}
}

bool OffscreenPlatformFrame::startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs)
{
	// Without a run loop no timer can run, so the start reports failure.
	if (!runLoop)
		return false;
	runLoop->add (timer, intervalMs);
	// ownTimers lists each callback once, however often it is started.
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
