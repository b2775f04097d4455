// The edit controller in the test's own process, as a host drives it: initialised with a host
// context, connected to a peer that records what it sends, its editor built from a small UI
// description into a frame in memory, and the UI-thread queue drained by the test's ticks. The
// test's thread plays the host's UI thread; messages can come from another thread, as the link's
// server thread sends them.
#pragma once

#include "../vstgui/testhelpers.h"

#include "controller/EditorTags.h"
#include "controller/MyEditor.h"
#include "controller/QuorvantaTesselController.h"

#include "host/hostcontext.h"
#include "host/messages.h"

#include "vstgui/lib/controls/cautoanimation.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ControllerTest {

using Steinberg::IPtr;
using Steinberg::int64;
using Steinberg::tresult;
using Steinberg::Vst::IMessage;
using Steinberg::Vst::QuorvantaTesselController;

/** The processor's side of the connection: writes down every message it is sent. */
class RecordingPeer : public Steinberg::Vst::IConnectionPoint
{
public:
	RecordingPeer () = default;
	virtual ~RecordingPeer () = default;

	tresult PLUGIN_API connect (IConnectionPoint*) override { return Steinberg::kResultOk; }
	tresult PLUGIN_API disconnect (IConnectionPoint*) override { return Steinberg::kResultOk; }
	tresult PLUGIN_API notify (IMessage* message) override
	{
		std::lock_guard<std::mutex> lock (mutex);
		received.emplace_back (message);
		return Steinberg::kResultOk;
	}

	/** "ID" or "ID Key=3 Scale=1" for each message, oldest first; empties the record. */
	std::vector<std::string> take ()
	{
		std::lock_guard<std::mutex> lock (mutex);
		std::vector<std::string> out;
		for (auto& message : received)
		{
			std::string text = message->getMessageID () ? message->getMessageID () : "(null)";
			for (const char* name : {"Key", "Scale", "Value"})
				if (auto value = TestHost::intAttribute (message, name))
					text += std::string (" ") + name + "=" + std::to_string (*value);
			out.push_back (text);
		}
		received.clear ();
		return out;
	}

	tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
	{
		QUERY_INTERFACE (iid, obj, FUnknown::iid, IConnectionPoint)
		QUERY_INTERFACE (iid, obj, IConnectionPoint::iid, IConnectionPoint)
		*obj = nullptr;
		return Steinberg::kNoInterface;
	}
	Steinberg::uint32 PLUGIN_API addRef () override { return ++refCount; }
	Steinberg::uint32 PLUGIN_API release () override
	{
		const Steinberg::uint32 left = --refCount;
		if (left == 0)
			delete this;
		return left;
	}

private:
	std::atomic<Steinberg::uint32> refCount {1};
	std::mutex mutex;
	std::vector<IPtr<IMessage>> received;
};

/** A controller, initialised on this thread (so this thread owns the queue) and connected. */
class ControllerHost
{
public:
	explicit ControllerHost (bool withHostContext = true)
	{
		controller = new QuorvantaTesselController;
		EXPECT_EQ (controller->initialize (withHostContext ? static_cast<Steinberg::Vst::IHostApplication*> (&host)
		                                                   : nullptr),
		           Steinberg::kResultOk);
		controller->connect (peer);
	}
	~ControllerHost () { destroy (); }

	/** Terminates and releases the controller; once only. */
	void destroy ()
	{
		if (!controller)
			return;
		controller->disconnect (peer);
		controller->terminate ();
		controller->release ();
		controller = nullptr;
	}

	IPtr<IMessage> message (const char* id, const char* attribute = nullptr, int64 value = 0)
	{
		auto m = host.createMessage (id);
		if (attribute)
			m->getAttributes ()->setInt (attribute, value);
		return m;
	}
	IPtr<IMessage> text (const std::string& utf8)
	{
		auto m = host.createMessage ("TextMessage");
		TestHost::setStringAttribute (m, "Text", utf8);
		return m;
	}

	/** Delivered on this thread, the UI thread: the view updates run at once. */
	tresult send (const char* id, const char* attribute, int64 value)
	{
		return controller->notify (message (id, attribute, value));
	}
	/** Delivered on another thread, as the link's: the view updates wait for a tick. */
	tresult sendFromServer (IPtr<IMessage> m)
	{
		tresult result = Steinberg::kResultFalse;
		std::thread ([&] { result = controller->notify (m); }).join ();
		return result;
	}
	tresult sendFromServer (const char* id, const char* attribute, int64 value)
	{
		return sendFromServer (message (id, attribute, value));
	}

	TestHost::HostContext host;
	IPtr<RecordingPeer> peer = Steinberg::owned (new RecordingPeer);
	QuorvantaTesselController* controller {nullptr};
};

/** The editor's template built into a frame in memory, as attaching it to a window builds it. */
class OpenEditor
{
public:
	explicit OpenEditor (QuorvantaTesselController* controller, int width = 300, int height = 200)
	: controller (controller), frame (width, height)
	{
		view = controller->createView ("editor");
		editor = static_cast<Steinberg::Vst::MyEditor*> (view);
		if (!editor || !editor->getUIDescription ())
		{
			ADD_FAILURE () << "no editor or no description";
			return;
		}
		root = editor->getUIDescription ()->createView ("view", editor);
		frame->addView (root);
		controller->editorAttached (editor);
	}
	~OpenEditor () { close (); }

	/** The editor's timer message, which drains the queue. */
	void tick () { editor->notify (nullptr, VSTGUI::CVSTGUITimer::kMsgTimer); }

	/** Removes the views, then releases the editor, as a host's removed and release do. */
	void close ()
	{
		if (!view)
			return;
		frame->removeAll ();
		root = nullptr;
		view->release ();
		view = nullptr;
		editor = nullptr;
	}

	/** The first view of class T with this tag in the whole tree. */
	template <typename T>
	T* control (int32_t tag) const
	{
		return find<T> (root, tag);
	}
	/** A child of the container that names the sub-controller, by its place in the description. */
	VSTGUI::CViewContainer* container (uint32_t index) const
	{
		auto scope = root ? root->asViewContainer ()->getView (0) : nullptr;
		auto child = scope ? scope->asViewContainer ()->getView (index) : nullptr;
		return child ? child->asViewContainer () : nullptr;
	}

	QuorvantaTesselController* controller;
	Steinberg::IPlugView* view {nullptr};
	Steinberg::Vst::MyEditor* editor {nullptr};
	VSTGUI::CView* root {nullptr};
	TestHelpers::OffscreenFrame frame;

private:
	template <typename T>
	static T* find (VSTGUI::CView* view, int32_t tag)
	{
		if (!view)
			return nullptr;
		if (auto t = dynamic_cast<T*> (view))
		{
			auto control = dynamic_cast<VSTGUI::CControl*> (view);
			if (control && control->getTag () == tag)
				return t;
		}
		T* found = nullptr;
		if (auto container = view->asViewContainer ())
			container->forEachChild ([&] (VSTGUI::CView* child) {
				if (!found)
					found = find<T> (child, tag);
			});
		return found;
	}
};

// The small description's containers inside the sub-controller's scope, in order.
enum Container : uint32_t
{
	kFooterWaiting,
	kFooterWarning,
	kFooterError,
	kFooterConnected,
	kTrackPanel,
	kKeyPanel,
	kGenerationPanel,
	kLabelsAndButtons,
	// Near misses of the labels: never found.
	kNotFooterWaiting,
	kNotFooterWarning,
	kNotTrackPanel,
};

/** Every view the controller keeps, inside a sub-controller's scope, and a few it must not find;
    the geometry only matters where the tests click. */
constexpr const char* kSmallDescription = R"(<vstgui-ui-description version="1">
  <bitmaps><bitmap name="strip" path="strip.png"/></bitmaps>
  <control-tags>
    <control-tag name="Generate" tag="1000"/> <control-tag name="SkipNext" tag="1001"/>
    <control-tag name="SkipPrevious" tag="1002"/> <control-tag name="MessageLabel" tag="1003"/>
    <control-tag name="KeyOption" tag="1005"/> <control-tag name="ScaleOption" tag="1006"/>
    <control-tag name="OfflineButton" tag="1007"/> <control-tag name="GenerateButtonAnimation" tag="1008"/>
    <control-tag name="WaitingAnimation" tag="1009"/> <control-tag name="EnableDAWMode" tag="1010"/>
    <control-tag name="OfflineLabel" tag="1011"/> <control-tag name="OfflineAnimation" tag="1012"/>
    <control-tag name="GeneratingLabel" tag="1013"/> <control-tag name="GeneratingAnimation" tag="1014"/>
    <control-tag name="VersionLabel" tag="1015"/>
  </control-tags>
  <template name="view" class="CViewContainer" size="300, 200">
    <view class="CViewContainer" sub-controller="Messages" origin="0, 0" size="300, 200">
      <view class="CViewContainer" uidesc-label="Footer Wating" origin="0, 180" size="300, 20">
        <view class="CAutoAnimation" control-tag="WaitingAnimation" origin="0, 0" size="10, 10" bitmap="strip" animation-time="50"/>
      </view>
      <view class="CViewContainer" uidesc-label="Footer Warning" origin="0, 180" size="300, 20"/>
      <view class="CViewContainer" uidesc-label="Footer Error" origin="0, 180" size="300, 20"/>
      <view class="CViewContainer" uidesc-label="Footer Connected" origin="0, 180" size="300, 20"/>
      <view class="CViewContainer" uidesc-label="Track Panel" origin="0, 0" size="300, 40">
        <view class="CKickButton" control-tag="1020" origin="0, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1021" origin="30, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1022" origin="60, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1023" origin="90, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1024" origin="120, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1025" origin="150, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1026" origin="180, 0" size="25, 25"/>
        <view class="CKickButton" control-tag="1027" origin="210, 0" size="25, 25"/>
        <view class="CTextButton" control-tag="SkipPrevious" origin="240, 0" size="25, 25"/>
        <view class="LinkTextButton" control-tag="SkipNext" title="Next" origin="270, 0" size="25, 25"/>
      </view>
      <view class="CViewContainer" uidesc-label="Key Panel" origin="0, 50" size="100, 30">
        <view class="COptionMenu" control-tag="KeyOption" origin="0, 0" size="45, 20"/>
        <view class="COptionMenu" control-tag="ScaleOption" origin="50, 0" size="45, 20"/>
      </view>
      <view class="CViewContainer" uidesc-label="Generation Panel" origin="110, 50" size="190, 30">
        <view class="LinkTextButton" control-tag="Generate" title="Generate" origin="0, 0" size="80, 20"/>
        <view class="CTextButton" control-tag="OfflineButton" title="Offline" origin="90, 0" size="40, 20"/>
        <view class="CAutoAnimation" control-tag="GenerateButtonAnimation" origin="140, 0" size="10, 10" bitmap="strip" animation-time="50"/>
      </view>
      <view class="CViewContainer" origin="0, 90" size="300, 80">
        <view class="CTextLabel" control-tag="MessageLabel" origin="0, 0" size="100, 20"/>
        <view class="CTextLabel" control-tag="OfflineLabel" origin="0, 20" size="100, 20"/>
        <view class="CTextLabel" control-tag="GeneratingLabel" origin="0, 40" size="100, 20"/>
        <view class="CTextLabel" control-tag="VersionLabel" title="?" origin="110, 0" size="80, 20"/>
        <view class="CAutoAnimation" control-tag="OfflineAnimation" origin="110, 20" size="10, 10" bitmap="strip" animation-time="50"/>
        <view class="CAutoAnimation" control-tag="GeneratingAnimation" origin="130, 20" size="10, 10" bitmap="strip" animation-time="50"/>
        <view class="LinkTextButton" control-tag="EnableDAWMode" title="DAW" origin="200, 0" size="80, 20"/>
        <view class="CTextButton" title="untagged" origin="200, 30" size="40, 20"/>
      </view>
      <view class="CViewContainer" uidesc-label="Footer Waiting" origin="0, 180" size="10, 10"/>
      <view class="CViewContainer" uidesc-label=" Footer Warning" origin="0, 180" size="10, 10"/>
      <view class="CViewContainer" uidesc-label="track panel" origin="0, 180" size="10, 10"/>
    </view>
    <view class="CTextLabel" control-tag="MessageLabel" title="outside" origin="0, 0" size="10, 10"/>
    <view class="COptionMenu" control-tag="KeyOption" origin="0, 0" size="10, 10"/>
  </template>
</vstgui-ui-description>)";

/** A controller with its editor open on the small description. */
class EditorFixture : public testing::Test
{
protected:
	EditorFixture ()
	{
		resources.write ("editor.uidesc", kSmallDescription);
		resources.writeStrip ("strip.png", 10, 10, {VSTGUI::kRedCColor, VSTGUI::kGreenCColor, VSTGUI::kBlueCColor});
	}

	void openEditor () { editor = std::make_unique<OpenEditor> (host.controller); }

	template <typename T>
	T* control (int32_t tag) const
	{
		return editor->control<T> (tag);
	}
	VSTGUI::COptionMenu* keyMenu () const { return control<VSTGUI::COptionMenu> (Steinberg::Vst::kKeyOptionTag); }
	VSTGUI::COptionMenu* scaleMenu () const { return control<VSTGUI::COptionMenu> (Steinberg::Vst::kScaleOptionTag); }

	TestHelpers::TempResources resources;
	ControllerHost host;
	std::unique_ptr<OpenEditor> editor;
};

} // namespace ControllerTest
