// The editor's commands: the end of an edit of a command control becomes one message to the
// processor, which passes it on to the companion application.
#include "controller/QuorvantaTesselController.h"

#include "controller/EditorTags.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/coptionmenu.h"

#include <cmath>
#include <limits>

namespace Steinberg {
namespace Vst {

namespace {

// Toward zero, as a menu index is read; a value no int32 holds is clamped rather than undefined.
int64 truncatedValue (const VSTGUI::CControl* control)
{
	const double value = control->getValue ();
	if (std::isnan (value))
		return 0;
	constexpr double low = std::numeric_limits<int32>::min ();
	constexpr double high = std::numeric_limits<int32>::max ();
	return static_cast<int32> (std::trunc (std::fmin (std::fmax (value, low), high)));
}

} // namespace

// UI thread, inside the control's event handling.
void QuorvantaTesselController::handleControlEndEdit (VSTGUI::CControl* control, EditorView* editor)
{
	if (!control)
		return;
	// Generate carries what this editor's menus show.
	const EditorViews* views = findViews (editor);
	VSTGUI::COptionMenu* keyMenu = views ? views->keyMenu : nullptr;
	VSTGUI::COptionMenu* scaleMenu = views ? views->scaleMenu : nullptr;
	const char* id = nullptr;
	switch (control->getTag ())
	{
		case kGenerateTag:
			if (!keyMenu || !scaleMenu)
				return;
			id = "Generate";
			break;
		case kSkipNextTag: id = "SkipNext"; break;
		case kSkipPreviousTag: id = "SkipPrevious"; break;
		case kKeyOptionTag: id = "KeyOption"; break;
		case kScaleOptionTag: id = "ScaleOption"; break;
		case kEnableDAWModeTag: id = "EnableDAWMode"; break;
		default: return;
	}

	IPtr<IMessage> message = owned (allocateMessage ());
	if (!message)
		return;
	message->setMessageID (id);
	IAttributeList* attributes = message->getAttributes ();
	if (attributes)
	{
		// Generate carries what the menus show now, whichever control ended its edit.
		if (control->getTag () == kGenerateTag)
		{
			attributes->setInt ("Key", truncatedValue (keyMenu));
			attributes->setInt ("Scale", truncatedValue (scaleMenu));
		}
		else if (control->getTag () == kKeyOptionTag || control->getTag () == kScaleOptionTag)
		{
			attributes->setInt ("Value", truncatedValue (control));
		}
	}
	sendMessage (message);
}

} // namespace Vst
} // namespace Steinberg
