/*
 * Connects the EditorView to VSTGUI: attached opens the subclass's frame in the host's window,
 * matches the view size to the frame and starts the idle timer, whose ticks notify turns into
 * frame->idle. removed, and an open that is refused, undo these steps through closeFrame.
 */
#include "vstguieditor.h"

#include "pluginterfaces/gui/iplugview.h"

#if defined(__linux__)
#include "vstgui/lib/platform/linux/x11frame.h"
#endif

#include <cstring>

namespace Steinberg {
namespace Vst {

VSTGUIEditor::VSTGUIEditor (void* controller, ViewRect* size)
: EditorView (static_cast<EditController*> (controller), size)
{
}

VSTGUIEditor::~VSTGUIEditor () noexcept
{
	timer = nullptr;
}

void VSTGUIEditor::setIdleRate (int32 millisec)
{
	// Periods of zero or less are ignored; a running timer takes the new period at once.
	if (millisec <= 0)
		return;
	idleRate = millisec;
	if (timer)
		timer->setFireTime (static_cast<uint32_t> (millisec));
}

VSTGUI::CMessageResult VSTGUIEditor::notify (VSTGUI::CBaseObject* /*sender*/, VSTGUI::IdStringPtr message)
{
	if (message == VSTGUI::CVSTGUITimer::kMsgTimer)
	{
		if (frame)
			frame->idle ();
		return VSTGUI::kMessageNotified;
	}
	return VSTGUI::kMessageUnknown;
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported (FIDString type)
{
#if defined(__linux__)
	if (type && std::strcmp (type, kPlatformTypeX11EmbedWindowID) == 0)
		return kResultTrue;
#elif defined(_WIN32)
	if (type && std::strcmp (type, kPlatformTypeHWND) == 0)
		return kResultTrue;
#endif
	return kResultFalse;
}

VSTGUI::IPlatformFrameConfig* VSTGUIEditor::getPlatformConfig ()
{
#if defined(__linux__)
	auto config = std::make_unique<VSTGUI::X11::FrameConfig> ();
	FUnknownPtr<Linux::IRunLoop> runLoop (plugFrame);
	if (!runLoop && controller)
		runLoop = FUnknownPtr<Linux::IRunLoop> (controller->getHostContext ());
	if (!runLoop)
		return nullptr;
	// The X11 frame takes its own reference.
	config->runLoop = runLoop.get ();
	// Kept as a member so the returned pointer stays valid until removed or a refused attach
	// resets it.
	platformConfig = std::move (config);
	return platformConfig.get ();
#else
	// The Win32 back end needs nothing from the host but its window.
	return nullptr;
#endif
}

tresult PLUGIN_API VSTGUIEditor::attached (void* parent, FIDString type)
{
	if (isPlatformTypeSupported (type) != kResultTrue)
		return kResultFalse;
	// A second attach without a removed call in between is refused.
	if (isAttached ())
		return kResultFalse;
	// Refused, the host can offer something else rather than show an empty window.
	if (!open (parent, VSTGUI::PlatformType::kDefaultNative) || !frame)
	{
		closeFrame ();
		platformConfig.reset ();
		return kResultFalse;
	}
	ViewRect vr (0, 0, static_cast<int32> (frame->getWidth ()), static_cast<int32> (frame->getHeight ()));
	// The frame's own size wins: the view rect takes it and the host is asked to resize its
	// window.
	if (vr.getWidth () != rect.getWidth () || vr.getHeight () != rect.getHeight ())
	{
		setRect (vr);
		if (plugFrame)
			plugFrame->resizeView (this, &vr);
	}
	// The timer is made only after a frame exists; notify still checks frame before idling it.
	timer = VSTGUI::owned (new VSTGUI::CVSTGUITimer (this, static_cast<uint32_t> (idleRate), frame));
	timer->start ();
	// The base attached runs only after every step above has succeeded, so a refused attach leaves
	// the base untouched.
	return EditorView::attached (parent, type);
}

void VSTGUIEditor::closeFrame ()
{
	if (timer)
	{
		timer->stop ();
		timer = nullptr;
	}
	if (frame)
		close ();
}

tresult PLUGIN_API VSTGUIEditor::removed ()
{
	// Never attached (or refused): the controller heard of no attachment either.
	if (!isAttached ())
		return kResultFalse;
	closeFrame ();
	platformConfig.reset ();
	return EditorView::removed ();
}

tresult PLUGIN_API VSTGUIEditor::onSize (ViewRect* newSize)
{
	if (!newSize)
		return kInvalidArgument;
	// The frame follows the host's new size before the base records it.
	if (frame)
		frame->setSize (newSize->getWidth (), newSize->getHeight ());
	return EditorView::onSize (newSize);
}

} // namespace Vst
} // namespace Steinberg
