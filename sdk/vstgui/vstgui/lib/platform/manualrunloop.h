// Timers driven by the owner's clock rather than a real run loop: advance() fires every timer
// whose time has come. Frames opened in memory (PlatformType::kOffscreen) use one.
#pragma once

#include "../crenderedimage.h"
#include "iplatformframe.h"

#include <cstdint>
#include <vector>

namespace VSTGUI {

class ManualRunLoop
{
public:
	void add (IPlatformTimerCallback* timer, uint32_t intervalMs);
	void remove (IPlatformTimerCallback* timer);
	/** Moves the clock on by ms, firing each timer at every multiple of its interval it passes. */
	void advance (uint32_t ms);
	uint64_t now () const { return clock; }
	size_t getNbTimers () const { return timers.size (); }

private:
	struct Entry
	{
		IPlatformTimerCallback* timer;
		uint32_t interval;
		uint64_t due;
	};
	std::vector<Entry> timers;
	uint64_t clock {0};
};

/** Settings for PlatformType::kOffscreen: the timers run on runLoop (may be null: no timers). */
struct OffscreenFrameConfig : IPlatformFrameConfig
{
	ManualRunLoop* runLoop {nullptr};
};

/** The back end of a frame opened in memory: draws into an image and records what it drew. */
class OffscreenPlatformFrame : public IPlatformFrame
{
public:
	OffscreenPlatformFrame (IPlatformFrameCallback* callback, const CRect& size, ManualRunLoop* runLoop);
	~OffscreenPlatformFrame () noexcept override;

	bool setSize (const CRect& size) override;
	void paint (const std::vector<CRect>& rects) override;
	bool startTimer (IPlatformTimerCallback* timer, uint32_t intervalMs) override;
	void stopTimer (IPlatformTimerCallback* timer) override;

	/** Every rect painted since the frame opened, in order. */
	const std::vector<CRect>& getPaintedRects () const { return painted; }
	void clearPaintedRects () { painted.clear (); }
	const CRenderedImage& getImage () const { return *image; }

private:
	IPlatformFrameCallback* callback;
	ManualRunLoop* runLoop;
	std::unique_ptr<CRenderedImage> image;
	std::vector<CRect> painted;
	std::vector<IPlatformTimerCallback*> ownTimers;
};

} // namespace VSTGUI
