// The host's IPlugFrame for an embedded editor: it offers the run loop through queryInterface,
// as Linux hosts do, and takes resize requests by resizing the view at once.
#pragma once

#include "runloop.h"

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>

namespace X11Host {

class PlugFrame : public Steinberg::IPlugFrame
{
public:
	/** Offers runLoop (may be null: a host without one). */
	explicit PlugFrame (RunLoop* runLoop) : runLoop (runLoop) {}
	virtual ~PlugFrame () = default;

	// UI thread
	Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return ++refCount; }
	Steinberg::uint32 PLUGIN_API release () override;

	int getNbResizeRequests () const { return resizeRequests; }

private:
	Steinberg::IPtr<RunLoop> runLoop;
	std::atomic<Steinberg::uint32> refCount {1};
	int resizeRequests {0};
};

} // namespace X11Host
