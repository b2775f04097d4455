/*
 * Windows host side for editor tests. HostWindow creates and shows a popup window of the given
 * size without activating it, for an editor to attach to, and destroys it only if it still exists.
 * children lists its direct child windows from the top of the z order down. runUntil pumps this
 * thread's messages and checks done after each batch until a deadline.
 */
#include "win32host/win32host.h"

namespace Win32Host {

HostWindow::HostWindow (int width, int height)
{
	WNDCLASSEXW wc {};
	wc.cbSize = sizeof (wc);
	wc.lpfnWndProc = DefWindowProcW;
	wc.hInstance = GetModuleHandleW (nullptr);
	wc.lpszClassName = L"TesselTestHost";
	RegisterClassExW (&wc); // once per process; later calls fail harmlessly
	hwnd = CreateWindowExW (WS_EX_NOACTIVATE, L"TesselTestHost", L"Host", WS_POPUP, 0, 0, width, height, nullptr,
	                        nullptr, wc.hInstance, nullptr);
	if (hwnd)
		ShowWindow (hwnd, SW_SHOWNOACTIVATE);
}

HostWindow::~HostWindow ()
{
	if (hwnd && IsWindow (hwnd))
		DestroyWindow (hwnd);
}

std::vector<HWND> HostWindow::children () const
{
	std::vector<HWND> result;
	for (HWND c = GetWindow (hwnd, GW_CHILD); c; c = GetWindow (c, GW_HWNDNEXT))
		result.push_back (c);
	return result;
}

bool runUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout)
{
	const auto end = std::chrono::steady_clock::now () + timeout;
	while (true)
	{
		MSG msg;
		while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
		{
			TranslateMessage (&msg);
			DispatchMessageW (&msg);
		}
		if (done ())
			return true;
		if (std::chrono::steady_clock::now () >= end)
			return false;
		// Wakes on any new input for this thread or after 5 ms, so done is checked again even when
		// no message arrives.
		MsgWaitForMultipleObjects (0, nullptr, FALSE, 5, QS_ALLINPUT);
	}
}

void runFor (std::chrono::milliseconds time)
{
	runUntil ([] { return false; }, time);
}

} // namespace Win32Host
