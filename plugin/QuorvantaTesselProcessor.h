// The audio processor: owns the link to the companion application, plays its events in time with
// the host's transport and reports the transport back.
#pragma once

#include "link/Server.h"
#include "plugin/HandOver.h"
#include "plugin/Schedule.h"
#include "plugin/SeqLock.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

#include <atomic>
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

	/** The application's events that never reached the host: a room was full, or the host refused
	    an event that is not worth keeping for a later block. */
	uint64 droppedOutputEvents () const { return droppedEvents.load (std::memory_order_relaxed); }

	/** The hand-over's bounds, for those who drive the processor. */
	static constexpr size_t kMaxQueuedEvents = Quorvanta::HandOver::kMaxQueuedEvents;
	static constexpr size_t kMaxActiveNotes = Quorvanta::HandOver::kMaxActiveNotes;
	/** The controller's "Bypass" parameter, which the host hands to process. */
	static constexpr ParamID kBypassId = 2;

private:
	// The processor fuzzer calls the link's handlers directly, without a network.
	friend struct ProcessorProbe;

	// Host UI thread (or the destructor): ends the link, no handler runs after it.
	void stopLink ();

	// Server thread: the link's handlers.
	void installServerCallbacks ();
	void handleServerStatus (ServerStatus status);
	void handleEvent (Quorvanta::Event event);
	void handleTitle (const std::string& title);
	void clearSchedule ();
	tresult sendIntMessage (const char* id, const char* attribute, int64 value);
	void sendTextToController (const std::string& text);

	// Audio thread: the steps of one block.
	struct BlockTransport
	{
		bool playing = false;
		bool playStateChanged = false;
		// Playing, and not starting where the previous block ended.
		bool jumped = false;
	};
	void readBypass (IParameterChanges& changes);
	BlockTransport reportTransport (const ProcessContext& context);
	void playScheduled (const ProcessContext& context, int32 numSamples, const BlockTransport& transport,
	                    bool bypassed);
	void fireScheduled (const Quorvanta::LoopWindow& window, bool afterWrap,
	                    const Quorvanta::Schedule::View& schedule);

	// The host's Bypass: set by process from the parameter and by setState, saved by getState.
	std::atomic<bool> bypass {false};
	// Audio thread: whether the last block was bypassed.
	bool bypassApplied = false;
	// The block's events and what sounds, from the server thread's queue of events played at
	// once to the host's output list.
	Quorvanta::HandOver handOver;
	Quorvanta::Schedule scheduledEvents;
	// Server thread: the schedule's overflow has been logged since it last took an event.
	bool scheduleFullLogged = false;
	std::unique_ptr<Quorvanta::Server> server;
	double lastTempo = 0.0;
	std::atomic<bool> isPlaying {false};
	Chord lastChord {};
	Quorvanta::SeqLock<Quorvanta::TransportInfo> transportInfo;
	std::atomic<bool> transportInfoRequested {false};
	double loopCursor = 0.0;
	std::atomic<double> loopLength;
	// Where the previous block with a context started, and its length. A first block that
	// already plays counts as a jump unless it starts at the project's start.
	int64 lastProjectTimeSamples = 0;
	int32 lastNumSamples = 0;

	std::atomic<uint64> droppedEvents {0};
	// Guards the peer connection against a disconnect while the server thread sends to it.
	std::mutex peerMutex;
};

} // namespace Vst
} // namespace Steinberg
