// The processor's messages in the controller: each stores its value on the thread that delivers
// it and leaves every view change to a closure that runs on the UI thread.
#include "controller/QuorvantaTesselController.h"

#include "link/DebugLog.h"

#include "base/source/fstring.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdio>
#include <cstring>

namespace Steinberg {
namespace Vst {

namespace {

// A null ID matches no name, so a message without an ID falls through every check and is answered
// kResultFalse.
bool isMessage (const char* id, const char* expected)
{
	return id && std::strcmp (id, expected) == 0;
}

// False both when the message has no attribute list and when the attribute is absent or cannot be
// read as an integer.
bool readInt (IMessage* message, const char* attribute, int64& value)
{
	IAttributeList* attributes = message->getAttributes ();
	return attributes && attributes->getInt (attribute, value) == kResultOk;
}

} // namespace

// Delivering thread.
tresult PLUGIN_API QuorvantaTesselController::notify (IMessage* message)
{
	if (!message)
		return kInvalidArgument;
	const char* id = message->getMessageID ();

	if (isMessage (id, "TextMessage"))
	{
		TChar text[256] {};
		IAttributeList* attributes = message->getAttributes ();
		if (attributes && attributes->getString ("Text", text, sizeof (text)) == kResultOk)
		{
			// A host that fills the whole buffer leaves no terminator of its own.
			text[255] = 0;
			// The host's UTF-16 text becomes UTF-8 here, the form receiveText stores and the
			// labels show.
			String utf8 (text);
			utf8.toMultiByte (kCP_Utf8);
			return receiveText (utf8.text8 ());
		}
		// Unreadable: answered as an unknown message.
		return kResultFalse;
	}

	// TextMessage and these eight are the only IDs this controller accepts; any other ID returns
	// kResultFalse before an attribute is read.
	const char* const integerMessages[] = {"ServerStatusChanged", "TrackIndexChanged", "GenerationStatusChanged",
	                                       "KeyChanged",          "ScaleChanged",      "DAWModeChanged",
	                                       "KeyEnabledChanged",   "ScaleEnabledChanged"};
	bool known = false;
	for (const char* name : integerMessages)
		known = known || isMessage (id, name);
	if (!known)
		return kResultFalse;

	int64 value = 0;
	// ServerStatusChanged carries its number as "Status", every other integer message as "Value";
	// a known message without it is still answered kResultOk and changes nothing.
	if (!readInt (message, isMessage (id, "ServerStatusChanged") ? "Status" : "Value", value))
		return kResultOk;
	// DAWModeChanged and the two enabled flags below test the untruncated 64-bit value; every
	// other handler gets this int32.
	const auto value32 = static_cast<int32> (value);

	if (isMessage (id, "ServerStatusChanged"))
		handleServerStatusChange (static_cast<ServerStatus> (value32));
	else if (isMessage (id, "TrackIndexChanged"))
		handleTrackIndexChange (value32);
	else if (isMessage (id, "GenerationStatusChanged"))
		handleGenerationStatusChange (static_cast<Quorvanta::GenerationStatus> (value32));
	else if (isMessage (id, "KeyChanged"))
	{
		// Stored before posting: the closure reads reportedKey when it runs on the UI thread, so
		// several KeyChanged messages that arrive before it runs are shown as the last one.
		reportedKey = value32;
		postViewUpdate (kKeyUpdate, [] (QuorvantaTesselController& c) {
			for (auto& views : c.editorViews)
				c.setKey (views, c.reportedKey.load ());
		});
	}
	else if (isMessage (id, "ScaleChanged"))
	{
		reportedScale = value32;
		postViewUpdate (kScaleUpdate, [] (QuorvantaTesselController& c) {
			for (auto& views : c.editorViews)
				c.setScale (views, c.reportedScale.load ());
		});
	}
	else if (isMessage (id, "DAWModeChanged"))
		handleDAWModeChange (value == 1);
	else if (isMessage (id, "KeyEnabledChanged"))
	{
		// Normalised to 0 or 1; editorAttached reads a negative value as not yet reported, so this
		// message is what makes later editors apply it.
		keyEnabled = value != 0 ? 1 : 0;
		postViewUpdate (kKeyEnabledUpdate, [] (QuorvantaTesselController& c) {
			for (auto& views : c.editorViews)
				c.setMenuEnabled (views.keyMenu, c.keyEnabled.load () != 0);
		});
	}
	else
	{
		scaleEnabled = value != 0 ? 1 : 0;
		postViewUpdate (kScaleEnabledUpdate, [] (QuorvantaTesselController& c) {
			for (auto& views : c.editorViews)
				c.setMenuEnabled (views.scaleMenu, c.scaleEnabled.load () != 0);
		});
	}
	return kResultOk;
}

// Delivering thread.
tresult QuorvantaTesselController::receiveText (const char8* text)
{
	if (!text)
		return kResultOk;
	std::fprintf (stderr, "[AGainController] received: %s\n", text);
	{
		// The UI thread copies receivedText under the same mutex in copyReceivedText, so it never
		// reads a half-written string.
		std::lock_guard<std::mutex> lock (receivedTextMutex);
		receivedText = text;
	}
	// Each open editor's message label is refreshed, but updatePanels decides whether it is
	// visible.
	postViewUpdate (kTextUpdate, [] (QuorvantaTesselController& c) {
		for (auto& views : c.editorViews)
			c.updateMessageLabel (views);
	});
	return kResultOk;
}

// Delivering thread.
void QuorvantaTesselController::handleServerStatusChange (ServerStatus status)
{
	// Logged before the comparison, so a repeated status is logged even though it posts no update.
	Quorvanta::debugLog ("Server status: " + std::to_string (static_cast<int32> (status)));
	// exchange stores and compares in one atomic step: a status equal to the stored one posts no
	// redraw.
	if (serverStatus.exchange (status) == status)
		return;
	postViewUpdate (kStatusUpdate, [] (QuorvantaTesselController& c) {
		for (auto& views : c.editorViews)
		{
			c.updateMessageLabel (views);
			c.updateFooter (views);
			c.updatePanels (views);
			c.updateGenerateButton (views);
		}
		// Reads the status when the closure runs, which may be newer than the status that posted
		// it.
		Quorvanta::debugLog ("Update server status: " + std::to_string (c.serverStatus.load ()));
	});
}

// Delivering thread.
void QuorvantaTesselController::handleTrackIndexChange (int index)
{
	// An unchanged index returns here; with several changes queued, the buttons show whichever
	// index is stored when the closure runs.
	if (trackIndex.exchange (index) == index)
		return;
	postViewUpdate (kTrackIndexUpdate, [] (QuorvantaTesselController& c) {
		for (auto& views : c.editorViews)
			c.updateTrackButtons (views);
		Quorvanta::debugLog ("Update trackIndex: " + std::to_string (c.trackIndex.load ()));
	});
}

// Delivering thread.
void QuorvantaTesselController::handleGenerationStatusChange (Quorvanta::GenerationStatus status)
{
	// Stored as an int32, the form updatePanels and updateGenerateButton compare with Generating
	// and ShowMessage.
	const auto value = static_cast<int32> (status);
	if (generationStatus.exchange (value) == value)
		return;
	postViewUpdate (kGenerationUpdate, [] (QuorvantaTesselController& c) {
		for (auto& views : c.editorViews)
		{
			c.updateMessageLabel (views);
			c.updateTrackButtons (views);
			c.updateGenerateButton (views);
			c.updatePanels (views);
		}
		Quorvanta::debugLog ("Update trackIndex: " + std::to_string (c.trackIndex.load ()));
	});
}

// Delivering thread.
void QuorvantaTesselController::handleDAWModeChange (bool on)
{
	// Any value other than 1 counts as off; a repeated state posts nothing.
	if (dawMode.exchange (on) == on)
		return;
	postViewUpdate (kDAWModeUpdate, [] (QuorvantaTesselController& c) {
		for (auto& views : c.editorViews)
		{
			c.updateFooter (views);
			c.updatePanels (views);
		}
	});
}

} // namespace Vst
} // namespace Steinberg
