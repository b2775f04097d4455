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
                                                             VST3Editor* editor)
{
	return new QuorvantaTesselUIMessageController<QuorvantaTesselController> (this, editor);
}

template <typename F>
void QuorvantaTesselController::EditorViews::forEachReference (F&& f)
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

QuorvantaTesselController::EditorViews* QuorvantaTesselController::findViews (EditorView* editor)
{
	for (auto& views : editorViews)
	{
		if (views.editor == editor)
			return &views;
	}
	return nullptr;
}

void QuorvantaTesselController::registerView (CView* view, const UIAttributes& attributes, EditorView* editor)
{
	if (!view)
		return;
	EditorViews* found = findViews (editor);
	EditorViews& v = found ? *found : editorViews.emplace_back (editor);
	if (auto label = dynamic_cast<CTextLabel*> (view))
	{
		switch (label->getTag ())
		{
			case kMessageLabelTag: keep (v.messageLabel, label, this); break;
			case kOfflineLabelTag: keep (v.offlineLabel, label, this); break;
			case kGeneratingLabelTag: keep (v.generatingLabel, label, this); break;
			case kVersionLabelTag:
				keep (v.versionLabel, label, this);
				label->setText (QUORVANTA_TESSEL_SHORT_VERSION_STR);
				break;
			default: break;
		}
	}
	else if (auto menu = dynamic_cast<COptionMenu*> (view))
	{
		// Filled here, once per menu: the description gives the menus no entries of their own.
		if (menu->getTag () == kKeyOptionTag)
		{
			keep (v.keyMenu, menu, this);
			for (const char* key : kKeyNames)
				menu->addEntry (key, -1, CMenuItem::kNoFlags);
		}
		else if (menu->getTag () == kScaleOptionTag)
		{
			keep (v.scaleMenu, menu, this);
			for (const char* scale : kScaleNames)
				menu->addEntry (scale, -1, CMenuItem::kNoFlags);
		}
	}
	else if (auto container = dynamic_cast<CViewContainer*> (view))
	{
		const std::string* label = attributes.getAttributeValue ("uidesc-label");
		if (!label)
			return;
		const std::pair<const char*, CViewContainer**> containers[] = {
		    {"Footer Wating", &v.footerWaiting},        {"Footer Warning", &v.footerWarning},
		    {"Footer Connected", &v.footerConnected},   {"Footer Error", &v.footerError},
		    {"Generation Panel", &v.generationPanel}, {"Track Panel", &v.trackPanel},
		    {"Key Panel", &v.keyPanel}};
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
			keep (v.trackButtons[static_cast<size_t> (index)], kick, this);
	}
	else if (auto button = dynamic_cast<CTextButton*> (view))
	{
		switch (button->getTag ())
		{
			case kGenerateTag: keep (v.generateButton, button, this); break;
			case kOfflineButtonTag: keep (v.offlineButton, button, this); break;
			case kEnableDAWModeTag: keep (v.enableDAWModeButton, button, this); break;
			default: break;
		}
	}
	else if (auto animation = dynamic_cast<CAutoAnimation*> (view))
	{
		switch (animation->getTag ())
		{
			case kGenerateButtonAnimationTag: keep (v.generateButtonAnimation, animation, this); break;
			case kWaitingAnimationTag: keep (v.waitingAnimation, animation, this); break;
			case kOfflineAnimationTag: keep (v.offlineAnimation, animation, this); break;
			case kGeneratingAnimationTag: keep (v.generatingAnimation, animation, this); break;
			default: break;
		}
	}
}

void QuorvantaTesselController::viewRemoved (CView* view)
{
	bool found = false;
	for (auto& views : editorViews)
	{
		views.forEachReference ([&] (auto*& reference) {
			if (found || !reference || static_cast<CView*> (reference) != view)
				return;
			view->unregisterViewListener (this);
			reference = nullptr;
			found = true;
		});
	}
}

void QuorvantaTesselController::editorDestroyed (EditorView* editor)
{
	// Only this editor's views, which are gone by now: nothing to unregister from. Another
	// editor's stay, whether it is open or was never attached.
	editorViews.remove_if ([editor] (const EditorViews& views) { return views.editor == editor; });
}

void QuorvantaTesselController::editorAttached (EditorView* editor)
{
	// The other editors already show the state; only this one's views start from the description.
	EditorViews* views = findViews (editor);
	if (!views)
		return;
	updateMessageLabel (*views);
	// Every editor starts at the first key and scale, whatever the processor reported before.
	if (views->keyMenu)
		views->keyMenu->setValue (0.f);
	if (views->scaleMenu)
		views->scaleMenu->setValue (0.f);
	// Whether the application lets the user choose a key or scale holds for a new editor too.
	if (const int32 on = keyEnabled.load (); on >= 0)
		setMenuEnabled (views->keyMenu, on != 0);
	if (const int32 on = scaleEnabled.load (); on >= 0)
		setMenuEnabled (views->scaleMenu, on != 0);
	updateTrackButtons (*views);
	updateFooter (*views);
	updatePanels (*views);
	// The Generate and offline buttons share a place: the description's initial state would show
	// both, or the wrong one, until the next change.
	updateGenerateButton (*views);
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

void QuorvantaTesselController::updateFooter (EditorViews& views)
{
	const FooterState state = getFooterState ();
	const std::pair<CViewContainer*, FooterState> footers[] = {{views.footerWarning, FooterState::Warning},
	                                                           {views.footerConnected, FooterState::Connected},
	                                                           {views.footerWaiting, FooterState::Waiting},
	                                                           {views.footerError, FooterState::Error}};
	for (const auto& footer : footers)
	{
		if (!footer.first)
			continue;
		// Alpha only: the containers stay visible and take the mouse.
		footer.first->setAlphaValue (footer.second == state ? kShown : kHidden);
		footer.first->setDirty (true);
	}
	if (views.waitingAnimation)
	{
		runAnimation (views.waitingAnimation, state == FooterState::Waiting);
		views.waitingAnimation->setDirty (true);
	}
}

void QuorvantaTesselController::updateGenerateButton (EditorViews& views)
{
	const bool connected = serverStatus.load () == ServerStatus::Connected;
	const bool generating = generationStatus.load () == static_cast<int32> (Quorvanta::GenerationStatus::Generating);
	if (views.generateButton)
	{
		views.generateButton->setVisible (connected);
		views.generateButton->setTitle (generating ? "" : "Generate");
		views.generateButton->invalid ();
	}
	if (views.offlineButton)
	{
		views.offlineButton->setVisible (!connected);
		views.offlineButton->invalid ();
	}
	if (views.generateButtonAnimation)
	{
		// Follows the generation alone, whatever the link's state.
		views.generateButtonAnimation->setVisible (generating);
		runAnimation (views.generateButtonAnimation, generating);
		views.generateButtonAnimation->invalid ();
	}
}

void QuorvantaTesselController::updatePanels (EditorViews& views)
{
	if (!views.trackPanel || !views.generationPanel || !views.keyPanel)
		return;
	const bool connected = serverStatus.load () == ServerStatus::Connected;
	const bool active = connected && dawMode.load ();
	const int32 generation = generationStatus.load ();
	const bool generating = generation == static_cast<int32> (Quorvanta::GenerationStatus::Generating);
	const bool showingMessage = generation == static_cast<int32> (Quorvanta::GenerationStatus::ShowMessage);
	const bool clickable = active && !generating;

	views.trackPanel->setAlphaValue (active ? kShown : kDimmed);
	views.trackPanel->setMouseEnabled (clickable);
	views.trackPanel->invalid ();
	if (views.messageLabel)
	{
		views.messageLabel->setVisible (active && showingMessage);
		views.messageLabel->invalid ();
	}
	if (views.offlineLabel)
	{
		views.offlineLabel->setVisible (!connected);
		views.offlineLabel->invalid ();
	}
	if (views.offlineAnimation)
	{
		views.offlineAnimation->setVisible (!connected);
		runAnimation (views.offlineAnimation, !connected);
		views.offlineAnimation->invalid ();
	}
	if (views.generatingLabel)
	{
		views.generatingLabel->setVisible (active && generating);
		views.generatingLabel->invalid ();
	}
	if (views.generatingAnimation)
	{
		views.generatingAnimation->setVisible (active && generating);
		runAnimation (views.generatingAnimation, active && generating);
		views.generatingAnimation->invalid ();
	}
	views.generationPanel->setAlphaValue (active ? kShown : kDimmed);
	views.generationPanel->setMouseEnabled (clickable);
	views.generationPanel->invalid ();
	// The key panel dims for a generation only; without DAW mode it is merely not clickable.
	views.keyPanel->setAlphaValue (generating ? kDimmed : kShown);
	views.keyPanel->setMouseEnabled (clickable);
	views.keyPanel->invalid ();
}

void QuorvantaTesselController::updateMessageLabel (EditorViews& views)
{
	if (!views.messageLabel)
		return;
	views.messageLabel->setText (copyReceivedText ());
	views.messageLabel->setDirty (true);
}

void QuorvantaTesselController::updateTrackButtons (EditorViews& views)
{
	for (auto* button : views.trackButtons)
	{
		if (!button)
			return;
	}
	// Truncated: a negative index leaves a negative remainder, which highlights no button.
	const int32 current = trackIndex.load () % kNumTrackButtons;
	for (int32 i = 0; i < kNumTrackButtons; ++i)
	{
		auto* button = views.trackButtons[static_cast<size_t> (i)];
		button->setAlphaValue (i == current ? kShown : kDimmed);
		button->invalid ();
	}
}

void QuorvantaTesselController::setKey (EditorViews& views, int key)
{
	if (!views.keyMenu)
		return;
	// The menu ignores an index outside its entries.
	views.keyMenu->setValue (static_cast<float> (key));
	views.keyMenu->invalid ();
}

void QuorvantaTesselController::setScale (EditorViews& views, int scale)
{
	if (!views.scaleMenu)
		return;
	views.scaleMenu->setValue (static_cast<float> (scale));
	views.scaleMenu->invalid ();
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
