// Holds the desktop of a Wine prefix open for a whole test run.
//
// Wine starts its desktop process for the first window and ends it a few seconds after the last
// process using the desktop has gone. A test that happens to start it hands its own output on to
// that process, and ctest then waits for the process until the test times out; a test that comes
// while it ends waits for a new one. Started before the tests, this process starts the desktop
// with output of its own, prints "desktop" once it is up and then waits until it is killed.

#include <windows.h>

#include <cstdio>

int main ()
{
	// Creating a window, even one never shown, waits until the desktop process is up.
	HWND window = CreateWindowExW (0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
	if (!window)
	{
		std::fprintf (stderr, "no window: error %lu\n", GetLastError ());
		return 1;
	}
	std::puts ("desktop");
	std::fflush (stdout);
	MSG msg;
	while (GetMessageW (&msg, nullptr, 0, 0) > 0)
		DispatchMessageW (&msg);
	return 0;
}
