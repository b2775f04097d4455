// The host's side of a Windows editor test: a window to attach to, and this thread's message loop.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

namespace Win32Host {

/** The host's window: a top-level window at the screen's top-left corner. It never becomes the
    active window: under Wine without a window manager, hiding the active window waits two
    seconds for the focus to move. */
class HostWindow
{
public:
	HostWindow (int width, int height);
	~HostWindow ();
	HostWindow (const HostWindow&) = delete;
	HostWindow& operator= (const HostWindow&) = delete;

	HWND get () const { return hwnd; }
	std::vector<HWND> children () const;

private:
	HWND hwnd {nullptr};
};

/** Dispatches this thread's messages until done answers true or the time is up. */
bool runUntil (const std::function<bool ()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds (10));

/** Dispatches this thread's messages for a while. */
void runFor (std::chrono::milliseconds time);

} // namespace Win32Host
