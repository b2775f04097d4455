// A private X server for tests that need a display: Xvfb on the first free display number,
// which it reports through -displayfd, so that tests running side by side never collide.
#pragma once

#include <string>
#include <sys/types.h>

namespace X11Host {

class Xvfb
{
public:
	Xvfb () = default;
	~Xvfb ();
	Xvfb (const Xvfb&) = delete;
	Xvfb& operator= (const Xvfb&) = delete;

	/** Starts the server (1024x768, 24 bits) and sets DISPLAY for this process; false with a
	    reason in getError when Xvfb is missing or does not come up. */
	bool start ();
	void stop ();
	const std::string& getDisplayName () const { return displayName; }
	const std::string& getError () const { return error; }

private:
	pid_t pid {-1};
	std::string displayName;
	std::string error;
};

} // namespace X11Host
