/*
 * Builds the platform side of a frame for the requested type. The offscreen type is available on
 * every platform; X11 embedding is compiled only on Linux and HWND only on Windows. Each type is
 * handed the part of config it understands, and any type not built for this platform gives
 * nullptr.
 */
#include "iplatformframe.h"
#include "manualrunloop.h"

#if defined(__linux__)
#include "linux/x11frame.h"
#elif defined(_WIN32)
#include "win32/win32frame.h"
#endif

namespace VSTGUI {

std::unique_ptr<IPlatformFrame> createPlatformFrame (IPlatformFrameCallback* callback,
                                                     const CRect& size, void* parent,
                                                     PlatformType type, IPlatformFrameConfig* config)
{
	switch (type)
	{
		case PlatformType::kOffscreen:
		{
			// A config of another type, or none at all, gives an offscreen frame without timers.
			auto offscreen = dynamic_cast<OffscreenFrameConfig*> (config);
			return std::make_unique<OffscreenPlatformFrame> (callback, size,
			                                                 offscreen ? offscreen->runLoop : nullptr);
		}
#if defined(__linux__)
		case PlatformType::kX11EmbedWindowID:
			// X11::Frame::create rejects a null config, so a config of another type makes this
			// fail.
			return X11::Frame::create (callback, size, parent, dynamic_cast<X11::FrameConfig*> (config));
#elif defined(_WIN32)
		case PlatformType::kHWND:
			return Win32::Frame::create (callback, size, parent);
#endif
		default: break;
	}
	(void)parent;
	// Reached for types that are not built for this platform.
	return nullptr;
}

} // namespace VSTGUI
