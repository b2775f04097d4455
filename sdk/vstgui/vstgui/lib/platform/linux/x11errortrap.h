// Xlib has one error handler for the whole process, and its default ends the process. A plug-in's
// window may be gone at any time (the host destroys its own window, and ours with it, before it
// removes the editor), but the host's connections are not ours to change. So every use of the
// editor's own connection runs inside an ErrorTrap: while any trap is open, the handler keeps the
// errors of the connections that open traps on the calling thread guard and passes every other
// connection's error to the handler it replaced, so that the host's connections, which other
// threads may use meanwhile, see no difference. Xlib reads a connection's errors only inside
// calls on that connection: done inside traps, none of its errors is met outside one.
#pragma once

typedef struct _XDisplay Display;

namespace VSTGUI {
namespace X11 {

class ErrorTrap
{
public:
	/** Guards display until destroyed; traps nest. The thread that uses display. */
	explicit ErrorTrap (Display* display);
	/** Puts the replaced handler back when the last open trap closes (unless someone else's
	    handler has replaced ours meanwhile: that one stays). Does not touch display, which may
	    have been closed inside the trap. */
	~ErrorTrap () noexcept;
	ErrorTrap (const ErrorTrap&) = delete;
	ErrorTrap& operator= (const ErrorTrap&) = delete;

	/** Waits for the server's answers to every request so far; true when one of display's
	    requests failed while this was its innermost trap. */
	bool failed ();

private:
	friend struct ErrorTrapHandler;

	Display* display;
	ErrorTrap* outer;
	bool errorSeen {false};
};

} // namespace X11
} // namespace VSTGUI
