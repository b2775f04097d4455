#include "x11errortrap.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace VSTGUI {
namespace X11 {

namespace {

using ErrorHandler = int (*) (::Display*, XErrorEvent*);

// The innermost open trap of each thread; each trap links to the one it nests in.
thread_local ErrorTrap* innermost = nullptr;
// Installing and putting back, whichever thread opens the first trap and closes the last.
std::mutex installMutex;
int openTraps = 0;
// Read by the handler on whatever thread meets an error.
std::atomic<ErrorHandler> replaced {nullptr};

} // namespace

// Xlib's handler while traps are open: the innermost open trap of this thread that guards the
// connection keeps the error; any other connection's goes where it went before.
struct ErrorTrapHandler
{
	static int call (::Display* d, XErrorEvent* event)
	{
		for (ErrorTrap* trap = innermost; trap; trap = trap->outer)
		{
			if (trap->display == d)
			{
				trap->errorSeen = true;
				return 0;
			}
		}
		ErrorHandler previous = replaced.load ();
		return previous ? previous (d, event) : 0;
	}
};

ErrorTrap::ErrorTrap (::Display* d) : display (d), outer (innermost)
{
	innermost = this;
	std::lock_guard<std::mutex> lock (installMutex);
	if (openTraps++ == 0)
	{
		// Ours may still be in place: another component that saved it while a trap was open
		// can have put it back after the last trap closed. What we replaced then is still the
		// handler to pass on to; taking ours for it would have the handler call itself.
		const ErrorHandler previous = XSetErrorHandler (ErrorTrapHandler::call);
		if (previous != ErrorTrapHandler::call)
			replaced = previous;
	}
}

ErrorTrap::~ErrorTrap () noexcept
{
	{
		std::lock_guard<std::mutex> lock (installMutex);
		if (--openTraps == 0)
		{
			ErrorHandler current = XSetErrorHandler (replaced.load ());
			if (current != ErrorTrapHandler::call)
				XSetErrorHandler (current);
		}
	}
	innermost = outer;
}

bool ErrorTrap::failed ()
{
	XSync (display, False);
	return errorSeen;
}

} // namespace X11
} // namespace VSTGUI
