// The host's run loop as a Linux VST3 host offers it (Steinberg::Linux::IRunLoop): event
// handlers called when their file descriptor is readable, timers called at their interval.
// The test drives it on its own thread, which plays the host's UI thread.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace X11Host {

class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
	RunLoop () = default;
	virtual ~RunLoop () = default;

	// IRunLoop (UI thread)
	Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
	                                                    Steinberg::Linux::FileDescriptor fd) override;
	Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
	Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
	                                             Steinberg::Linux::TimerInterval milliseconds) override;
	Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

	// FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return ++refCount; }
	Steinberg::uint32 PLUGIN_API release () override;

	/** Runs for the given time. */
	void runFor (std::chrono::milliseconds duration);
	/** Runs until done answers true (checked after every dispatch) or the time is up; answers done's
	    last answer. */
	bool runUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout);
	/** Runs until every timer registered now has been called once more (or unregistered); false
	    if the time is up first. Whatever a timer picks up was posted before this call is in. */
	bool runTimersOnce (std::chrono::milliseconds timeout);

	size_t getNbEventHandlers () const { return handlers.size (); }
	size_t getNbTimers () const { return timers.size (); }

private:
	using Clock = std::chrono::steady_clock;
	struct Handler
	{
		Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
		int fd;
	};
	struct Timer
	{
		Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
		std::chrono::milliseconds interval;
		Clock::time_point due;
		uint64_t calls {0};
	};
	/** Waits at most until deadline for a readable descriptor or a due timer and dispatches. */
	void iterate (Clock::time_point deadline);

	std::vector<Handler> handlers;
	std::vector<Timer> timers;
	std::atomic<Steinberg::uint32> refCount {1};
};

} // namespace X11Host
