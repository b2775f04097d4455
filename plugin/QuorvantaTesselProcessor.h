// The audio processor: owns the link to the companion application, plays its events in time with
// the host's transport and reports the transport back.
#pragma once

#include "link/Server.h"
#include "plugin/SeqLock.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Quorvanta {
struct LoopWindow;
}

namespace Steinberg {
namespace Vst {

class QuorvantaTesselProcessor : public AudioEffect
{
public:
	QuorvantaTesselProcessor ();
	~QuorvantaTesselProcessor () override;

	static FUnknown* createInstance (void* context);

	// Host UI thread.
	tresult PLUGIN_API initialize (FUnknown* context) override;
	tresult PLUGIN_API terminate () override;
	tresult PLUGIN_API setActive (TBool state) override;
	tresult PLUGIN_API setState (IBStream* state) override;
	tresult PLUGIN_API getState (IBStream* state) override;
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override;
	uint32 PLUGIN_API getProcessContextRequirements () override;
	tresult PLUGIN_API connect (IConnectionPoint* other) override;
	tresult PLUGIN_API disconnect (IConnectionPoint* other) override;
	tresult PLUGIN_API notify (IMessage* message) override;

	// Host audio thread. Real-time: never waits on the network.
	tresult PLUGIN_API process (ProcessData& data) override;

	// Server thread: state changes for the controller, one message each.
	tresult sendServerStatusChanged (int32 status);
	tresult sendGenerationStatusChanged (int32 status);
	tresult sendTrackIndexChanged (int32 index);
	tresult sendKeyChanged (int32 key);
	tresult sendScaleChanged (int32 scale);
	tresult sendDAWModeChanged (bool on);
	tresult sendKeyEnabledChanged (bool enabled);
	tresult sendScaleEnabledChanged (bool enabled);

	/** Events that did not fit the output queue because no output list came to drain it. */
	uint64 droppedOutputEvents () const { return droppedEvents.load (std::memory_order_relaxed); }

	static constexpr size_t kMaxQueuedEvents = 4096;
	/** The controller's "Bypass" parameter, which the host hands to process. */
	static constexpr ParamID kBypassId = 2;

private:
	// Server thread: the link's handlers.
	void installServerCallbacks ();
	void handleServerStatus (ServerStatus status);
	void handleEvent (Quorvanta::Event event);
	void handleTitle (const std::string& title);
	void clearSchedule ();
	tresult sendIntMessage (const char* id, const char* attribute, int64 value);
	void sendTextToController (const std::string& text);

	// Audio thread: the steps of one block.
	void readBypass (IParameterChanges& changes);
	void passThrough (ProcessData& data);
	void reportTransport (const ProcessContext& context, int32 numSamples, bool& playing,
	                      bool& playStateChanged);
	void playScheduled (const ProcessContext& context, int32 numSamples, bool playing,
	                    bool playStateChanged, bool bypassed);
	void fireScheduled (const Quorvanta::LoopWindow& window, bool afterWrap);
	void fire (const Quorvanta::Event& event, int32 sampleOffset);
	void releaseActiveNotes (int32 sampleOffset);
	void drainEventQueue (IEventList& outputEvents);

	// Any thread.
	void enqueue (const Event& event);

	// The host's Bypass: set by process from the parameter and by setState, saved by getState.
	std::atomic<bool> bypass {false};
	// Audio thread: whether the last block was bypassed.
	bool bypassApplied = false;
	std::deque<Event> eventQueue;
	std::mutex eventQueueMutex;
	// Server thread appends and empties (by swap); the audio thread walks it under the same lock.
	std::vector<Quorvanta::Event> scheduledEvents;
	std::mutex scheduleMutex;
	std::unique_ptr<Quorvanta::Server> server;
	double lastTempo = 0.0;
	std::atomic<bool> isPlaying {false};
	Chord lastChord {};
	Quorvanta::SeqLock<Quorvanta::TransportInfo> transportInfo;
	std::atomic<bool> transportInfoRequested {false};
	double loopCursor = 0.0;
	std::atomic<double> loopLength;
	std::vector<int32> activeNotes;
	std::atomic<bool> releaseAllPending {false};
	// A first block that already plays counts as a jump unless it starts within its own length
	// of the project's start.
	int64 lastProjectTimeSamples = 0;

	std::atomic<uint64> droppedEvents {0};
	// Guards the peer connection against a disconnect while the server thread sends to it.
	std::mutex peerMutex;
};

} // namespace Vst
} // namespace Steinberg
