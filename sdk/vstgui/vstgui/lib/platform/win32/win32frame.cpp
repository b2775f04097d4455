#include "win32frame.h"

#include "../../cdrawcontext.h"
#include "gdiplusgraphics.h"

#include "public.sdk/source/main/moduleinit.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace VSTGUI {
namespace Win32 {

static_assert (sizeof (intptr_t) == sizeof (LRESULT) && sizeof (uintptr_t) == sizeof (WPARAM) &&
                   sizeof (intptr_t) == sizeof (LPARAM),
               "the header spells the window procedure's types as intptr_t and uintptr_t");

namespace {

HINSTANCE moduleInstance ()
{
	return static_cast<HINSTANCE> (Steinberg::getPlatformModuleHandle ());
}

/** One class name per module, so that two modules built with this toolkit in one host do not
    share a window procedure. */
std::wstring windowClassName (HINSTANCE instance)
{
	wchar_t name[64];
	std::swprintf (name, sizeof (name) / sizeof (name[0]), L"VSTGUIFrame%p", static_cast<void*> (instance));
	return name;
}

CButtonState buttonsFromKeys (WPARAM keys)
{
	int32_t b = 0;
	if (keys & MK_LBUTTON)
		b |= kLButton;
	if (keys & MK_MBUTTON)
		b |= kMButton;
	if (keys & MK_RBUTTON)
		b |= kRButton;
	if (keys & MK_SHIFT)
		b |= kShift;
	if (keys & MK_CONTROL)
		b |= kControl;
	if (GetKeyState (VK_MENU) < 0)
		b |= kAlt;
	return b;
}

RECT pixelRect (const CRect& r)
{
	return {static_cast<LONG> (std::floor (r.left)), static_cast<LONG> (std::floor (r.top)),
	        static_cast<LONG> (std::ceil (r.right)), static_cast<LONG> (std::ceil (r.bottom))};
}

} // namespace

struct WindowProcedure
{
	// UI thread: the thread that created the window.
	static LRESULT CALLBACK call (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
	{
		if (message == WM_NCCREATE)
		{
			auto frame = static_cast<Frame*> (reinterpret_cast<CREATESTRUCTW*> (lParam)->lpCreateParams);
			frame->window = hwnd;
			SetWindowLongPtrW (hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (frame));
		}
		auto frame = reinterpret_cast<Frame*> (GetWindowLongPtrW (hwnd, GWLP_USERDATA));
		if (!frame)
			return DefWindowProcW (hwnd, message, wParam, lParam);
		return frame->handleMessage (message, wParam, lParam);
	}
};

namespace {

// The host's main thread, from InitDll and ExitDll: a window class is registered outside the
// loader lock, once per module.
Steinberg::ModuleInitializer registerWindowClass ([] {
	const HINSTANCE instance = moduleInstance ();
	if (!instance)
		return;
	const std::wstring name = windowClassName (instance);
	WNDCLASSEXW wc {};
	wc.cbSize = sizeof (wc);
	wc.lpfnWndProc = WindowProcedure::call;
	wc.hInstance = instance;
	wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
	wc.lpszClassName = name.c_str ();
	RegisterClassExW (&wc); // fails only if registered already: then it is there
});

Steinberg::ModuleTerminator unregisterWindowClass ([] {
	const HINSTANCE instance = moduleInstance ();
	if (instance)
		UnregisterClassW (windowClassName (instance).c_str (), instance);
});

} // namespace

Frame::Frame (IPlatformFrameCallback* callback)
: callback (callback), alive (std::make_shared<bool> (true))
{
}

std::unique_ptr<Frame> Frame::create (IPlatformFrameCallback* callback, const CRect& size, void* parent)
{
	const HINSTANCE instance = moduleInstance ();
	const auto parentWindow = static_cast<HWND> (parent);
	if (!callback || !instance || !parentWindow || !IsWindow (parentWindow))
		return nullptr;
	const std::wstring className = windowClassName (instance);
	WNDCLASSEXW registered {};
	registered.cbSize = sizeof (registered);
	if (!GetClassInfoExW (instance, className.c_str (), &registered))
		return nullptr;

	const int width = static_cast<int> (std::max (1., size.getWidth ()));
	const int height = static_cast<int> (std::max (1., size.getHeight ()));
	std::unique_ptr<Frame> frame (new Frame (callback));
	frame->resizeBackBuffer (width, height);
	if (!frame->backBuffer)
		return nullptr;
	HWND hwnd = CreateWindowExW (0, className.c_str (), L"",
	                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, width,
	                             height, parentWindow, nullptr, instance, frame.get ());
	if (!hwnd)
	{
		frame->windowDestroyed = true;
		return nullptr;
	}
	return frame;
}

Frame::~Frame () noexcept
{
	*alive = false;
	if (window && !windowDestroyed && IsWindow (window))
	{
		// Nothing of the frame may be reached from the messages that destruction sends.
		SetWindowLongPtrW (window, GWLP_USERDATA, 0);
		DestroyWindow (window); // its timers go with it
	}
	if (memoryDC)
	{
		SelectObject (static_cast<HDC> (memoryDC), static_cast<HGDIOBJ> (previousBitmap));
		DeleteDC (static_cast<HDC> (memoryDC));
	}
}

void Frame::resizeBackBuffer (int width, int height)
{
	if (backBuffer && backBuffer->getWidth () == width && backBuffer->getHeight () == height)
		return;
	auto next = PixelImage::createDIBSection (width, height);
	if (!next)
		return; // keep drawing into the old one
	if (backBuffer)
	{
		const int w = std::min (width, backBuffer->getWidth ());
		for (int y = 0; y < std::min (height, backBuffer->getHeight ()); ++y)
			std::copy_n (backBuffer->getPixels () + static_cast<size_t> (y) * backBuffer->getWidth (), w,
			             next->getPixels () + static_cast<size_t> (y) * width);
	}
	if (!memoryDC)
	{
		memoryDC = CreateCompatibleDC (nullptr);
		if (!memoryDC)
			return;
		previousBitmap = SelectObject (static_cast<HDC> (memoryDC), static_cast<HBITMAP> (next->getDIBSection ()));
	}
	else
	{
		SelectObject (static_cast<HDC> (memoryDC), static_cast<HBITMAP> (next->getDIBSection ()));
	}
	backBuffer = std::move (next);
}

bool Frame::setSize (const CRect& size)
{
	if (windowDestroyed)
		return false;
	const int width = static_cast<int> (std::max (1., size.getWidth ()));
	const int height = static_cast<int> (std::max (1., size.getHeight ()));
	resizeBackBuffer (width, height);
	return SetWindowPos (window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Frame::drawRects (const std::vector<CRect>& rects)
{
	Graphics graphics (*backBuffer);
	auto token = alive;
	for (const auto& r : rects)
	{
		// Like the X11 back end: what no view covers is black.
		graphics.save ();
		graphics.clipRect (r);
		graphics.clear (kBlackCColor);
		{
			CDrawContext context (graphics);
			callback->platformDrawRect (&context, r);
		}
		graphics.restore ();
		if (!*token)
			return;
	}
}

void Frame::copyRects (void* dc, const std::vector<CRect>& rects)
{
	for (const auto& r : rects)
	{
		const RECT p = pixelRect (r);
		BitBlt (static_cast<HDC> (dc), p.left, p.top, p.right - p.left, p.bottom - p.top,
		        static_cast<HDC> (memoryDC), p.left, p.top, SRCCOPY);
	}
}

// UI thread, from the frame's idle.
void Frame::paint (const std::vector<CRect>& rects)
{
	if (windowDestroyed || rects.empty () || !memoryDC)
		return;
	auto token = alive;
	drawRects (rects);
	if (!*token)
		return;
	if (HDC dc = GetDC (window))
	{
		copyRects (dc, rects);
		ReleaseDC (window, dc);
	}
	// Drawn already: a WM_PAINT for the same area need not draw it again.
	for (const auto& r : rects)
	{
		const RECT p = pixelRect (r);
		ValidateRect (window, &p);
	}
}

bool Frame::startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs)
{
	if (windowDestroyed || !timer)
		return false;
	auto it = std::find_if (timers.begin (), timers.end (), [timer] (const Timer& t) { return t.callback == timer; });
	// Setting a timer again under its id changes its interval.
	const uintptr_t id = it != timers.end () ? it->id : nextTimerId++;
	if (!SetTimer (window, id, std::max<UINT> (USER_TIMER_MINIMUM, intervalMs), nullptr))
	{
		if (it != timers.end ())
			timers.erase (it);
		return false;
	}
	if (it == timers.end ())
		timers.push_back ({id, timer});
	return true;
}

void Frame::stopTimer (IPlatformTimerCallback* timer)
{
	auto it = std::find_if (timers.begin (), timers.end (), [timer] (const Timer& t) { return t.callback == timer; });
	if (it == timers.end ())
		return;
	if (!windowDestroyed)
		KillTimer (window, it->id);
	timers.erase (it);
}

void Frame::onTimer (uintptr_t id)
{
	// A tick already queued when its timer stopped finds no timer: ids are never used twice.
	auto it = std::find_if (timers.begin (), timers.end (), [id] (const Timer& t) { return t.id == id; });
	if (it != timers.end ())
		it->callback->onPlatformTimer ();
}

// UI thread, from the window procedure. The callbacks may destroy the frame (a host that closes
// the editor from a click): after them only the alive token is touched.
intptr_t Frame::handleMessage (unsigned message, uintptr_t wParam, intptr_t lParam)
{
	auto token = alive;
	switch (message)
	{
		case WM_ERASEBKGND:
			return 1; // everything is drawn from the back buffer: no flicker
		case WM_PAINT:
		{
			PAINTSTRUCT ps;
			HDC dc = BeginPaint (window, &ps);
			const CRect r (ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
			if (dc && !r.isEmpty () && memoryDC)
			{
				drawRects ({r});
				if (!*token)
					return 0;
				copyRects (dc, {r});
			}
			EndPaint (window, &ps);
			return 0;
		}
		case WM_SIZE:
			resizeBackBuffer (std::max (1, static_cast<int> (LOWORD (lParam))),
			                  std::max (1, static_cast<int> (HIWORD (lParam))));
			return 0;
		case WM_TIMER:
			onTimer (wParam);
			return 0;
		case WM_LBUTTONDOWN:
		case WM_MBUTTONDOWN:
		case WM_RBUTTONDOWN:
		{
			// Held until the last button is up, so that a release outside the window is ours too.
			if (GetCapture () != window)
				SetCapture (window);
			const int32_t pressed = message == WM_LBUTTONDOWN ? kLButton
			                        : message == WM_MBUTTONDOWN ? kMButton
			                                                    : kRButton;
			CPoint where (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
			callback->platformOnMouseDown (where, CButtonState (buttonsFromKeys (wParam) () | pressed));
			return 0;
		}
		case WM_LBUTTONUP:
		case WM_MBUTTONUP:
		case WM_RBUTTONUP:
		{
			// The keys no longer hold the released button; the handlers expect to see it.
			const int32_t released = message == WM_LBUTTONUP ? kLButton
			                         : message == WM_MBUTTONUP ? kMButton
			                                                   : kRButton;
			CPoint where (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
			callback->platformOnMouseUp (where, CButtonState (buttonsFromKeys (wParam) () | released));
			if (*token && !(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) && GetCapture () == window)
				ReleaseCapture ();
			return 0;
		}
		case WM_CAPTURECHANGED:
			// Taken by another window (the host's, a menu's) before the last button came up: no
			// release will reach us, so the press ends here. Our own release after a button-up
			// comes here too, with no press left to end.
			if (!windowDestroyed && reinterpret_cast<HWND> (lParam) != window)
				callback->platformOnMouseCancel ();
			return 0;
		case WM_MOUSEMOVE:
		{
			if (!trackingMouse)
			{
				TRACKMOUSEEVENT track {};
				track.cbSize = sizeof (track);
				track.dwFlags = TME_LEAVE;
				track.hwndTrack = window;
				trackingMouse = TrackMouseEvent (&track) != FALSE;
			}
			CPoint where (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
			callback->platformOnMouseMoved (where, buttonsFromKeys (wParam));
			return 0;
		}
		case WM_MOUSELEAVE:
		{
			trackingMouse = false;
			POINT p {};
			GetCursorPos (&p);
			ScreenToClient (window, &p);
			CPoint where (p.x, p.y);
			callback->platformOnMouseExited (where, buttonsFromKeys (0));
			return 0;
		}
		case WM_DESTROY:
			// The host destroyed its window, and ours with it.
			windowDestroyed = true;
			break;
		case WM_NCDESTROY:
			windowDestroyed = true;
			SetWindowLongPtrW (window, GWLP_USERDATA, 0);
			break;
		default: break;
	}
	return DefWindowProcW (window, message, wParam, lParam);
}

} // namespace Win32
} // namespace VSTGUI
