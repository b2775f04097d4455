// The Windows back end: a child window (WS_CHILD) of the host's window, drawn through GDI+ into
// a back buffer that is copied to the window. Its input and its timers (window timers) arrive as
// messages of that window, on the thread that created it, the host's UI thread; it starts no
// thread of its own. The window class is registered by the module's first entry call (InitDll)
// for the module's HINSTANCE and unregistered by its last exit call, never in DllMain.
#pragma once

#include "../iplatformframe.h"

#include <memory>
#include <vector>

struct HWND__;

namespace VSTGUI {
namespace Win32 {

class PixelImage;

class Frame : public IPlatformFrame
{
public:
	/** Creates the child window inside parent (an HWND) with size's width and height, shown;
	    nullptr when parent is no window or the module has not been entered. */
	static std::unique_ptr<Frame> create (IPlatformFrameCallback* callback, const CRect& size,
	                                      void* parent);
	/** Destroys the window, unless the host destroyed it already, and with it its timers. */
	~Frame () noexcept override;

	bool setSize (const CRect& size) override;
	void paint (const std::vector<CRect>& rects) override;
	bool startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs) override;
	void stopTimer (IPlatformTimerCallback* timer) override;

	HWND__* getWindow () const { return window; }

private:
	friend struct WindowProcedure;
	struct Timer
	{
		uintptr_t id;
		IPlatformTimerCallback* callback;
	};

	explicit Frame (IPlatformFrameCallback* callback);
	/** One message of the window; answers what the window procedure answers. */
	intptr_t handleMessage (unsigned message, uintptr_t wParam, intptr_t lParam);
	/** Draws rects into the back buffer. */
	void drawRects (const std::vector<CRect>& rects);
	/** Copies rects of the back buffer to dc (an HDC). */
	void copyRects (void* dc, const std::vector<CRect>& rects);
	void resizeBackBuffer (int width, int height);
	void onTimer (uintptr_t id);

	IPlatformFrameCallback* callback;
	HWND__* window {nullptr};
	std::unique_ptr<PixelImage> backBuffer;
	void* memoryDC {nullptr}; // an HDC with the back buffer selected
	void* previousBitmap {nullptr};
	std::vector<Timer> timers;
	uintptr_t nextTimerId {1};
	std::shared_ptr<bool> alive;
	bool trackingMouse {false};
	bool windowDestroyed {false};
};

} // namespace Win32
} // namespace VSTGUI
