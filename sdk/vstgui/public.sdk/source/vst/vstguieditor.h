// The host's view of a VSTGUI editor: an EditorView (IPlugView) whose content is a CFrame,
// opened in the host's window when attached and closed when removed, with an idle-rate timer
// that sends CVSTGUITimer::kMsgTimer to notify, which lets the frame draw its dirty views.
// Everything here runs on the host's UI thread.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/vstguibase.h"
#include "vstgui/lib/vstguieditorinterface.h"

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView, public VSTGUI::VSTGUIEditorInterface, public VSTGUI::CBaseObject
{
public:
	/** controller is the EditController the view belongs to. */
	VSTGUIEditor (void* controller, ViewRect* size = nullptr);
	~VSTGUIEditor () noexcept override;

	/** Creates the frame in parent; answers false when the editor cannot open, and then
	    attached answers kResultFalse. */
	virtual bool PLUGIN_API open (void* parent, const VSTGUI::PlatformType& platformType) = 0;
	/** Closes and releases the frame. */
	virtual void PLUGIN_API close () = 0;

	/** The period of the idle timer in milliseconds (100 unless set); takes effect at once. */
	void setIdleRate (int32 millisec);
	int32 getIdleRate () const { return idleRate; }

	// CBaseObject: the editor's reference count is the FObject's.
	VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
	void remember () override { addRef (); }
	void forget () override { release (); }
	int32_t getNbReference () const override { return refCount; }

	// IPlugView
	tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override;
	tresult PLUGIN_API attached (void* parent, FIDString type) override;
	tresult PLUGIN_API removed () override;
	tresult PLUGIN_API onSize (ViewRect* newSize) override;

	/** The host's frame, as given by setFrame. */
	IPlugFrame* getPlugFrame () const { return plugFrame; }

	REFCOUNT_METHODS (EditorView)

protected:
	/** Back-end settings for opening a frame in the host's window (on Linux: the host's run loop,
	    from the IPlugFrame or else the host context; nullptr when the host offers none). On
	    Windows there are none: nullptr. */
	VSTGUI::IPlatformFrameConfig* getPlatformConfig ();
	/** Stops the idle timer and closes the frame; for destructors of subclasses. */
	void closeFrame ();

	VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;

private:
	int32 idleRate {100};
	std::unique_ptr<VSTGUI::IPlatformFrameConfig> platformConfig;
};

} // namespace Vst
} // namespace Steinberg
