/*
 * Keeps the event handlers and timers registered through IRunLoop and dispatches them from
 * iterate, which runFor, runUntil and runTimersOnce call in a loop on the test's thread. Each pass
 * polls the registered descriptors until the earliest timer's due time or the caller's deadline.
 * It then calls the handlers whose descriptor is readable, hung up or in error, and then every
 * timer that is due. Both lists hold IPtr references, so a registered object stays alive while it
 * is registered.
 */
#include "runloop.h"

#include <algorithm>
#include <utility>

#include <poll.h>

namespace X11Host {

using namespace Steinberg;

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, FUnknown::iid, Linux::IRunLoop)
	QUERY_INTERFACE (iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
	*obj = nullptr;
	return kNoInterface;
}

uint32 PLUGIN_API RunLoop::release ()
{
	auto count = --refCount;
	if (count == 0)
		delete this;
	return count;
}

tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
	if (!handler || fd < 0)
		return kInvalidArgument;
	// Duplicates are not merged: a handler registered twice is polled twice, and one
	// unregisterEventHandler removes both entries.
	handlers.push_back ({handler, fd});
	return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
	auto before = handlers.size ();
	handlers.erase (std::remove_if (handlers.begin (), handlers.end (),
	                                [handler] (const Handler& h) { return h.handler == handler; }),
	                handlers.end ());
	return handlers.size () != before ? kResultOk : kResultFalse;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms)
{
	if (!handler || ms == 0)
		return kInvalidArgument;
	auto interval = std::chrono::milliseconds (ms);
	// The first call comes one interval after registration, not at once; a 50 ms timer registered
	// at t is first due at t+50.
	timers.push_back ({handler, interval, Clock::now () + interval});
	return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
	auto before = timers.size ();
	timers.erase (std::remove_if (timers.begin (), timers.end (),
	                              [handler] (const Timer& t) { return t.handler == handler; }),
	              timers.end ());
	return timers.size () != before ? kResultOk : kResultFalse;
}

void RunLoop::iterate (Clock::time_point deadline)
{
	// The wait ends at whichever comes first, the caller's deadline or the earliest timer; an
	// overdue timer makes the wait zero.
	auto wakeUp = deadline;
	for (const auto& t : timers)
		wakeUp = std::min (wakeUp, t.due);
	std::vector<pollfd> fds;
	for (const auto& h : handlers)
		fds.push_back ({h.fd, POLLIN, 0});
	auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (wakeUp - Clock::now ()).count ();
	// A negative timeout would make poll block indefinitely, hence the clamp to 0. With no
	// handlers, poll only sleeps.
	int ready = poll (fds.data (), fds.size (), static_cast<int> (std::max<long long> (0, wait)));

	// Handlers and timers may (un)register others while being called: work on copies and skip
	// whatever has been unregistered meanwhile.
	if (ready > 0)
	{
		auto snapshot = handlers;
		for (size_t i = 0; i < fds.size (); ++i)
		{
			// fds and handlers were filled in the same order, so index i pairs a poll result with
			// its snapshot entry.
			if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			auto& h = snapshot[i];
			// Checked by identity against the live list, so a handler unregistered by an earlier
			// callback in this pass is not called.
			bool live = std::any_of (handlers.begin (), handlers.end (),
			                         [&] (const Handler& x) { return x.handler == h.handler; });
			if (live)
				h.handler->onFDIsSet (h.fd);
		}
	}
	auto now = Clock::now ();
	auto snapshot = timers;
	for (auto& t : snapshot)
	{
		if (t.due > now)
			continue;
		auto live = std::find_if (timers.begin (), timers.end (),
		                          [&] (const Timer& x) { return x.handler == t.handler; });
		if (live == timers.end ())
			continue;
		// The next due time advances one interval from the planned one but never stays in the
		// past. A 50 ms timer found 120 ms late gets due = now, so it fires once more on the next
		// pass rather than once per missed interval.
		live->due = std::max (live->due + live->interval, now);
		// The count goes on the live entry, since the snapshot copy is thrown away; runTimersOnce
		// watches it.
		++live->calls;
		t.handler->onTimer ();
	}
}

void RunLoop::runFor (std::chrono::milliseconds duration)
{
	auto deadline = Clock::now () + duration;
	// Iterates until the deadline even when nothing is registered; each pass then just sleeps in
	// poll.
	while (Clock::now () < deadline)
		iterate (deadline);
}

bool RunLoop::runUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout)
{
	auto deadline = Clock::now () + timeout;
	while (!done ())
	{
		// done is asked once more at the deadline, so a condition met by the last dispatch still
		// reports true.
		if (Clock::now () >= deadline)
			return done ();
		iterate (deadline);
	}
	return true;
}

bool RunLoop::runTimersOnce (std::chrono::milliseconds timeout)
{
	// Records each current timer's call count. The wait ends once every one of them has a higher
	// count or is gone; timers registered meanwhile are not waited for.
	std::vector<std::pair<Linux::ITimerHandler*, uint64_t>> before;
	for (const auto& t : timers)
		before.push_back ({t.handler.get (), t.calls});
	return runUntil (
	    [&] {
		    return std::all_of (before.begin (), before.end (), [&] (const auto& b) {
			    auto live = std::find_if (timers.begin (), timers.end (),
			                              [&] (const Timer& x) { return x.handler == b.first; });
			    return live == timers.end () || live->calls > b.second;
		    });
	    },
	    timeout);
}

} // namespace X11Host
