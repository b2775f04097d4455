// Builds without the editor toolkit have no editor, so no view ever exists for the rules to set:
// the controller keeps its state and answers no view, and the view updates are dropped rather than
// queued for ever.
#include "controller/QuorvantaTesselController.h"

namespace Steinberg {
namespace Vst {

IPlugView* QuorvantaTesselController::createEditor ()
{
	return nullptr;
}

// Any thread.
void QuorvantaTesselController::postViewUpdate (ViewUpdate, std::function<void (QuorvantaTesselController&)>)
{
}

// Never called: nothing posts them, and no editor registers views.
void QuorvantaTesselController::updateMessageLabel (EditorViews&) {}
void QuorvantaTesselController::updateFooter (EditorViews&) {}
void QuorvantaTesselController::updatePanels (EditorViews&) {}
void QuorvantaTesselController::updateGenerateButton (EditorViews&) {}
void QuorvantaTesselController::updateTrackButtons (EditorViews&) {}
void QuorvantaTesselController::setKey (EditorViews&, int) {}
void QuorvantaTesselController::setScale (EditorViews&, int) {}
void QuorvantaTesselController::setMenuEnabled (VSTGUI::COptionMenu*, bool) {}

} // namespace Vst
} // namespace Steinberg
