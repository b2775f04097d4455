#include "controller/MyEditor.h"

#include "controller/UIThreadQueue.h"

#include "vstgui/lib/cvstguitimer.h"

namespace Steinberg {
namespace Vst {

namespace {
constexpr int32 kIdleRateMs = 10;
} // namespace

MyEditor::MyEditor (EditController* controller, VSTGUI::UTF8StringPtr templateName, VSTGUI::UTF8StringPtr xmlFile)
: VST3Editor (controller, templateName, xmlFile)
{
	setIdleRate (kIdleRateMs);
}

VSTGUI::CMessageResult MyEditor::notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message)
{
	// Before the frame idles, so that what the closures change is drawn in the same tick.
	if (message == VSTGUI::CVSTGUITimer::kMsgTimer)
	{
		if (auto queue = currentUIThreadQueue ())
			queue->drain ();
	}
	return VST3Editor::notify (sender, message);
}

} // namespace Vst
} // namespace Steinberg
