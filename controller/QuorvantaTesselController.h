// The edit controller: the "Bypass" parameter and a unit, the link and generation state that the
// processor reports, a small state of its own, and the editor.
#pragma once

#include "link/Event.h"
#include "link/ServerStatus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#ifdef TESSEL_WITH_EDITOR
#include "vstgui/lib/iviewlistener.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#endif

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace VSTGUI {
class CAutoAnimation;
class CControl;
class CKickButton;
class COptionMenu;
class CTextButton;
class CTextLabel;
class CView;
class CViewContainer;
class UIAttributes;
} // namespace VSTGUI

class UIThreadQueue;

namespace Steinberg {
namespace Vst {

class QuorvantaTesselController : public EditControllerEx1
#ifdef TESSEL_WITH_EDITOR
    , public VSTGUI::VST3EditorDelegate, public VSTGUI::ViewListenerAdapter
#endif
{
public:
	static constexpr ParamID kBypassId = 2;

	QuorvantaTesselController ();
	~QuorvantaTesselController () override;

	static FUnknown* createInstance (void* context);

	// Host UI thread.
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
	uint32 PLUGIN_API addRef () override;
	uint32 PLUGIN_API release () override;
	tresult PLUGIN_API initialize (FUnknown* context) override;
	tresult PLUGIN_API terminate () override;
	tresult PLUGIN_API setComponentState (IBStream* state) override;
	tresult PLUGIN_API setState (IBStream* state) override;
	tresult PLUGIN_API getState (IBStream* state) override;
	tresult PLUGIN_API getParamStringByValue (ParamID id, ParamValue valueNormalized,
	                                          String128 string) override;
	tresult PLUGIN_API getParamValueByString (ParamID id, TChar* string,
	                                          ParamValue& valueNormalized) override;
	tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override;
	/** "editor" gives a new editor (none in builds without the editor toolkit). */
	IPlugView* PLUGIN_API createView (FIDString name) override;

	// The thread that delivers the processor's messages (its link's server thread, as a rule):
	// they only store the new state and post view updates to the UI thread.
	tresult PLUGIN_API notify (IMessage* message) override;
	tresult receiveText (const char8* text) override;

#ifdef TESSEL_WITH_EDITOR
	// UI thread: the editor asks for sub-controllers, the views tell of their removal, the
	// editor of its life.
	VSTGUI::IController* createSubController (VSTGUI::UTF8StringPtr name,
	                                          const VSTGUI::IUIDescription* description,
	                                          VSTGUI::VST3Editor* editor) override;
	void viewRemoved (VSTGUI::CView* view) override;
	void editorDestroyed (EditorView* editor) override;
	void editorAttached (EditorView* editor) override;
	void editorRemoved (EditorView* editor) override;
#endif

	// UI thread, from the sub-controllers of the editor's views.
	/** Keeps the views the rules drive, found by class and tag or container label, as views of
	    editor. */
	void registerView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes, EditorView* editor);
	/** Turns the end of an edit of a command control of editor into one message to the
	    processor. */
	void handleControlEndEdit (VSTGUI::CControl* control, EditorView* editor);

	OBJ_METHODS (QuorvantaTesselController, EditControllerEx1)

private:
	enum class FooterState
	{
		Waiting = 0,
		Warning = 1,
		Error = 2,
		Connected = 3
	};

	/** A new editor, or null in builds without the editor toolkit. UI thread. */
	IPlugView* createEditor ();

	// Delivering thread.
	void handleServerStatusChange (ServerStatus status);
	void handleTrackIndexChange (int index);
	void handleGenerationStatusChange (Quorvanta::GenerationStatus status);
	void handleDAWModeChange (bool on);

	/** The kinds of view update; at most one of each waits in the queue. */
	enum ViewUpdate
	{
		kStatusUpdate,
		kTrackIndexUpdate,
		kGenerationUpdate,
		kDAWModeUpdate,
		kTextUpdate,
		kKeyUpdate,
		kScaleUpdate,
		kKeyEnabledUpdate,
		kScaleEnabledUpdate,
		kNumViewUpdates
	};
	/** Runs update on the UI thread through the module's queue, unless this controller is gone
	    by then, or an update of this kind is still waiting: that one reads the state when it
	    runs, and so shows this change too. Any thread. */
	void postViewUpdate (ViewUpdate kind, std::function<void (QuorvantaTesselController&)> update);

	/** The views of one editor that the rules drive. Not owned: the editor's frame owns them. */
	struct EditorViews
	{
		explicit EditorViews (EditorView* editor) : editor (editor) {}

		EditorView* const editor; // only compared, never called

		VSTGUI::CTextLabel* messageLabel {nullptr};
		VSTGUI::CTextLabel* offlineLabel {nullptr};
		VSTGUI::CTextLabel* generatingLabel {nullptr};
		VSTGUI::CTextLabel* versionLabel {nullptr};
		VSTGUI::COptionMenu* keyMenu {nullptr};
		VSTGUI::COptionMenu* scaleMenu {nullptr};
		VSTGUI::CViewContainer* footerWaiting {nullptr};
		VSTGUI::CViewContainer* footerWarning {nullptr};
		VSTGUI::CViewContainer* footerError {nullptr};
		VSTGUI::CViewContainer* footerConnected {nullptr};
		VSTGUI::CAutoAnimation* waitingAnimation {nullptr};
		std::array<VSTGUI::CKickButton*, 8> trackButtons {};
		VSTGUI::CViewContainer* trackPanel {nullptr};
		VSTGUI::CViewContainer* generationPanel {nullptr};
		VSTGUI::CViewContainer* keyPanel {nullptr};
		VSTGUI::CTextButton* generateButton {nullptr};
		VSTGUI::CTextButton* offlineButton {nullptr};
		VSTGUI::CTextButton* enableDAWModeButton {nullptr};
		VSTGUI::CAutoAnimation* generateButtonAnimation {nullptr};
		VSTGUI::CAutoAnimation* generatingAnimation {nullptr};
		VSTGUI::CAutoAnimation* offlineAnimation {nullptr};

		template <typename F>
		void forEachReference (F&& f);
	};

	// UI thread.
	/** The views of editor; null when it registered none. */
	EditorViews* findViews (EditorView* editor);

	// UI thread: the view rules for one editor's views. Each reads the state when it runs and
	// skips missing views.
	FooterState getFooterState () const;
	void updateFooter (EditorViews& views);
	void updateGenerateButton (EditorViews& views);
	void updatePanels (EditorViews& views);
	void updateMessageLabel (EditorViews& views);
	void updateTrackButtons (EditorViews& views);
	void setKey (EditorViews& views, int key);
	void setScale (EditorViews& views, int scale);
	void setMenuEnabled (VSTGUI::COptionMenu* menu, bool enabled);
	std::string copyReceivedText ();

	// UI thread only: the views of every editor that registered some, from its first view until
	// it is destroyed. Updates reach them all, so every open editor shows the state.
	std::list<EditorViews> editorViews;

	// Written on the delivering thread, read on the UI thread.
	std::atomic<int32> serverStatus {0};
	std::atomic<int32> generationStatus {0};
	std::string receivedText;
	std::mutex receivedTextMutex;
	std::atomic<int32> trackIndex {-1};
	std::atomic<bool> dawMode {false};
	// The menus' last reported state, for the waiting menu updates. Enabling is also applied
	// when an editor opens: 1 on, 0 off, -1 until reported (the description's state holds).
	std::atomic<int32> reportedKey {0};
	std::atomic<int32> reportedScale {0};
	std::atomic<int32> keyEnabled {-1};
	std::atomic<int32> scaleEnabled {-1};
	// Set while an update of that kind waits in the queue.
	std::array<std::atomic<bool>, kNumViewUpdates> updatePending {};

	// Host UI thread only: loaded and saved with the controller's state, shown nowhere.
	TChar messageText[128] {};
	static_assert (sizeof (messageText) == 256, "the state holds 128 UTF-16 code units");

	// The module's queue, held from the first successful initialize on. Set on the UI thread
	// before the processor is connected; read by posts on any thread.
	std::shared_ptr<UIThreadQueue> uiThreadQueue;

	// The queue outlives this controller when other controllers hold it: its closures hold this
	// weakly and find it empty once the destructor has run. Both happen on the UI thread, so a
	// closure never sees it expire while it runs.
	std::shared_ptr<QuorvantaTesselController> alive;
};

} // namespace Vst
} // namespace Steinberg
