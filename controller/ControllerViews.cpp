// The editor, and the views the controller drives: found while the editor builds them,
// forgotten when they go, and set from the link and generation state by the view rules.
// Everything here but postViewUpdate runs on the UI thread.
#include "controller/QuorvantaTesselController.h"

#include "controller/EditorTags.h"
#include "controller/MyEditor.h"
#include "controller/QuorvantaTesselUIMessageController.h"
#include "controller/UIThreadQueue.h"
#include "plugin/QuorvantaTesselVersion.h"

#include "vstgui/lib/controls/cautoanimation.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/uiattributes.h"

using namespace VSTGUI;

namespace Steinberg {
namespace Vst {

namespace {

constexpr float kShown = 1.f;
constexpr float kDimmed = 0.3f;
constexpr float kHidden = 0.f;
constexpr float kMenuDisabled = 0.5f;

const char* const kKeyNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const kScaleNames[] = {"Major", "Minor"};

template <typename View>
void keep (View*& reference, View* view, IViewListener* listener)
{
	reference = view;
	view->registerViewListener (listener);
}

void runAnimation (CAutoAnimation* animation, bool run)
{
	if (run)
		animation->openWindow ();
	else
		animation->closeWindow ();
}

} // namespace

// Any thread.
void QuorvantaTesselController::postViewUpdate (ViewUpdate kind,
                                                std::function<void (QuorvantaTesselController&)> update)
{
	auto queue = std::atomic_load (&uiThreadQueue);
	if (!queue)
		return;
	// Bounded: while no editor drains the queue, a stream of messages leaves one update of each
	// kind waiting, not one per message.
	if (updatePending[kind].exchange (true))
		return;
	std::weak_ptr<QuorvantaTesselController> self = alive;
	queue->post ([self, kind, update = std::move (update)] {
		auto controller = self.lock ();
		if (!controller)
			return;
		// Cleared before the state is read: a change stored after this posts an update again.
		controller->updatePending[kind].exchange (false);
		update (*controller);
	});
}

IPlugView* QuorvantaTesselController::createEditor ()
{
	return new MyEditor (this, "view", "editor.uidesc");
}

IController* QuorvantaTesselController::createSubController (UTF8StringPtr /*name*/,
                                                             const IUIDescription* /*description*/,
                                                             VST3Editor* /*editor*/)
{
	return new QuorvantaTesselUIMessageController<QuorvantaTesselController> (this);
}

template <typename F>
void QuorvantaTesselController::forEachViewReference (F&& f)
{
	f (messageLabel);
	f (offlineLabel);
	f (generatingLabel);
	f (versionLabel);
	f (keyMenu);
	f (scaleMenu);
	f (footerWaiting);
	f (footerWarning);
	f (footerError);
	f (footerConnected);
	f (waitingAnimation);
	for (auto& button : trackButtons)
		f (button);
	f (trackPanel);
	f (generationPanel);
	f (keyPanel);
	f (generateButton);
	f (offlineButton);
	f (enableDAWModeButton);
	f (generateButtonAnimation);
	f (generatingAnimation);
	f (offlineAnimation);
}

void QuorvantaTesselController::registerView (CView* view, const UIAttributes& attributes)
{
	if (!view)
		return;
	if (auto label = dynamic_cast<CTextLabel*> (view))
	{
		switch (label->getTag ())
		{
			case kMessageLabelTag: keep (messageLabel, label, this); break;
			case kOfflineLabelTag: keep (offlineLabel, label, this); break;
			case kGeneratingLabelTag: keep (generatingLabel, label, this); break;
			case kVersionLabelTag:
				keep (versionLabel, label, this);
				versionLabel->setText (QUORVANTA_TESSEL_SHORT_VERSION_STR);
				break;
			default: break;
		}
	}
	else if (auto menu = dynamic_cast<COptionMenu*> (view))
	{
		// Filled here, once per menu: the description gives the menus no entries of their own.
		if (menu->getTag () == kKeyOptionTag)
		{
			keep (keyMenu, menu, this);
			for (const char* key : kKeyNames)
				keyMenu->addEntry (key, -1, CMenuItem::kNoFlags);
		}
		else if (menu->getTag () == kScaleOptionTag)
		{
			keep (scaleMenu, menu, this);
			for (const char* scale : kScaleNames)
				scaleMenu->addEntry (scale, -1, CMenuItem::kNoFlags);
		}
	}
	else if (auto container = dynamic_cast<CViewContainer*> (view))
	{
		const std::string* label = attributes.getAttributeValue ("uidesc-label");
		if (!label)
			return;
		const std::pair<const char*, CViewContainer**> containers[] = {
		    {"Footer Wating", &footerWaiting},        {"Footer Warning", &footerWarning},
		    {"Footer Connected", &footerConnected},   {"Footer Error", &footerError},
		    {"Generation Panel", &generationPanel}, {"Track Panel", &trackPanel},
		    {"Key Panel", &keyPanel}};
		for (const auto& entry : containers)
		{
			if (*label == entry.first)
			{
				keep (*entry.second, container, this);
				break;
			}
		}
	}
	else if (auto kick = dynamic_cast<CKickButton*> (view))
	{
		const int32 index = kick->getTag () - kFirstTrackButtonTag;
		if (index >= 0 && index < kNumTrackButtons)
			keep (trackButtons[static_cast<size_t> (index)], kick, this);
	}
	else if (auto button = dynamic_cast<CTextButton*> (view))
	{
		switch (button->getTag ())
		{
			case kGenerateTag: keep (generateButton, button, this); break;
			case kOfflineButtonTag: keep (offlineButton, button, this); break;
			case kEnableDAWModeTag: keep (enableDAWModeButton, button, this); break;
			default: break;
		}
	}
	else if (auto animation = dynamic_cast<CAutoAnimation*> (view))
	{
		switch (animation->getTag ())
		{
			case kGenerateButtonAnimationTag: keep (generateButtonAnimation, animation, this); break;
			case kWaitingAnimationTag: keep (waitingAnimation, animation, this); break;
			case kOfflineAnimationTag: keep (offlineAnimation, animation, this); break;
			case kGeneratingAnimationTag: keep (generatingAnimation, animation, this); break;
			default: break;
		}
	}
}

void QuorvantaTesselController::viewRemoved (CView* view)
{
	bool found = false;
	forEachViewReference ([&] (auto*& reference) {
		if (found || !reference || static_cast<CView*> (reference) != view)
			return;
		view->unregisterViewListener (this);
		reference = nullptr;
		found = true;
	});
}

void QuorvantaTesselController::editorDestroyed (EditorView* /*editor*/)
{
	// The views are gone by now: nothing to unregister from.
	forEachViewReference ([] (auto*& reference) { reference = nullptr; });
}

void QuorvantaTesselController::editorAttached (EditorView* /*editor*/)
{
	updateMessageLabel ();
	// Every editor starts at the first key and scale, whatever the processor reported before.
	if (keyMenu)
		keyMenu->setValue (0.f);
	if (scaleMenu)
		scaleMenu->setValue (0.f);
	updateTrackButtons ();
	updateFooter ();
	updatePanels ();
	// The Generate and offline buttons share a place: the description's initial state would show
	// both, or the wrong one, until the next change.
	updateGenerateButton ();
}

void QuorvantaTesselController::editorRemoved (EditorView* /*editor*/)
{
}

QuorvantaTesselController::FooterState QuorvantaTesselController::getFooterState () const
{
	switch (serverStatus.load ())
	{
		case ServerStatus::Failed: return FooterState::Error;
		case ServerStatus::Connected: return dawMode.load () ? FooterState::Connected : FooterState::Warning;
		default: return FooterState::Waiting;
	}
}

std::string QuorvantaTesselController::copyReceivedText ()
{
	std::lock_guard<std::mutex> lock (receivedTextMutex);
	return receivedText;
}

void QuorvantaTesselController::updateFooter ()
{
	const FooterState state = getFooterState ();
	const std::pair<CViewContainer*, FooterState> footers[] = {{footerWarning, FooterState::Warning},
	                                                           {footerConnected, FooterState::Connected},
	                                                           {footerWaiting, FooterState::Waiting},
	                                                           {footerError, FooterState::Error}};
	for (const auto& footer : footers)
	{
		if (!footer.first)
			continue;
		// Alpha only: the containers stay visible and take the mouse.
		footer.first->setAlphaValue (footer.second == state ? kShown : kHidden);
		footer.first->setDirty (true);
	}
	if (waitingAnimation)
	{
		runAnimation (waitingAnimation, state == FooterState::Waiting);
		waitingAnimation->setDirty (true);
	}
}

void QuorvantaTesselController::updateGenerateButton ()
{
	const bool connected = serverStatus.load () == ServerStatus::Connected;
	const bool generating = generationStatus.load () == static_cast<int32> (Quorvanta::GenerationStatus::Generating);
	if (generateButton)
	{
		generateButton->setVisible (connected);
		generateButton->setTitle (generating ? "" : "Generate");
		generateButton->invalid ();
	}
	if (offlineButton)
	{
		offlineButton->setVisible (!connected);
		offlineButton->invalid ();
	}
	if (generateButtonAnimation)
	{
		// Follows the generation alone, whatever the link's state.
		generateButtonAnimation->setVisible (generating);
		runAnimation (generateButtonAnimation, generating);
		generateButtonAnimation->invalid ();
	}
}

void QuorvantaTesselController::updatePanels ()
{
	if (!trackPanel || !generationPanel || !keyPanel)
		return;
	const bool connected = serverStatus.load () == ServerStatus::Connected;
	const bool active = connected && dawMode.load ();
	const int32 generation = generationStatus.load ();
	const bool generating = generation == static_cast<int32> (Quorvanta::GenerationStatus::Generating);
	const bool showingMessage = generation == static_cast<int32> (Quorvanta::GenerationStatus::ShowMessage);
	const bool clickable = active && !generating;

	trackPanel->setAlphaValue (active ? kShown : kDimmed);
	trackPanel->setMouseEnabled (clickable);
	trackPanel->invalid ();
	if (messageLabel)
	{
		messageLabel->setVisible (active && showingMessage);
		messageLabel->invalid ();
	}
	if (offlineLabel)
	{
		offlineLabel->setVisible (!connected);
		offlineLabel->invalid ();
	}
	if (offlineAnimation)
	{
		offlineAnimation->setVisible (!connected);
		runAnimation (offlineAnimation, !connected);
		offlineAnimation->invalid ();
	}
	if (generatingLabel)
	{
		generatingLabel->setVisible (active && generating);
		generatingLabel->invalid ();
	}
	if (generatingAnimation)
	{
		generatingAnimation->setVisible (active && generating);
		runAnimation (generatingAnimation, active && generating);
		generatingAnimation->invalid ();
	}
	generationPanel->setAlphaValue (active ? kShown : kDimmed);
	generationPanel->setMouseEnabled (clickable);
	generationPanel->invalid ();
	// The key panel dims for a generation only; without DAW mode it is merely not clickable.
	keyPanel->setAlphaValue (generating ? kDimmed : kShown);
	keyPanel->setMouseEnabled (clickable);
	keyPanel->invalid ();
}

void QuorvantaTesselController::updateMessageLabel ()
{
	if (!messageLabel)
		return;
	messageLabel->setText (copyReceivedText ());
	messageLabel->setDirty (true);
}

void QuorvantaTesselController::updateTrackButtons ()
{
	for (auto* button : trackButtons)
	{
		if (!button)
			return;
	}
	// Truncated: a negative index leaves a negative remainder, which highlights no button.
	const int32 current = trackIndex.load () % kNumTrackButtons;
	for (int32 i = 0; i < kNumTrackButtons; ++i)
	{
		auto* button = trackButtons[static_cast<size_t> (i)];
		button->setAlphaValue (i == current ? kShown : kDimmed);
		button->invalid ();
	}
}

void QuorvantaTesselController::setKey (int key)
{
	if (!keyMenu)
		return;
	// The menu ignores an index outside its entries.
	keyMenu->setValue (static_cast<float> (key));
	keyMenu->invalid ();
}

void QuorvantaTesselController::setScale (int scale)
{
	if (!scaleMenu)
		return;
	scaleMenu->setValue (static_cast<float> (scale));
	scaleMenu->invalid ();
}

void QuorvantaTesselController::setMenuEnabled (COptionMenu* menu, bool enabled)
{
	if (!menu)
		return;
	menu->setMouseEnabled (enabled);
	menu->setAlphaValue (enabled ? kShown : kMenuDisabled);
}

} // namespace Vst
} // namespace Steinberg
