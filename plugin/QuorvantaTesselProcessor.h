// The audio processor: owns the link to the companion application, plays its events in time with
// the host's transport and reports the transport back.
#pragma once

#include "link/Server.h"
#include "plugin/ActiveNotes.h"
#include "plugin/BlockEvents.h"
#include "plugin/RingQueue.h"
#include "plugin/Schedule.h"
#include "plugin/SeqLock.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

#include <array>
#include <atomic>
#include <limits>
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

	/** The schedule's note ons and controller changes one block places, beyond which more are
	    dropped. */
	static constexpr size_t kMaxQueuedEvents = 4096;
	/** The schedule's note offs one block places, each at its own offset, where it ends a note
	    only if one of its pitch sounds. Past them, a pitch's note offs in each part of the block,
	    before and after the loop's end, go out as one at the latest of their offsets and end as
	    many notes of the pitch as sound there: a crowded block never leaves a note sounding. */
	static constexpr size_t kMaxQueuedNoteOffs = 4096;
	/** The application's events to be played at once, waiting for a block, and in one block. A
	    note off that finds the queue full is counted by its pitch, behind what waits. */
	static constexpr size_t kMaxEventsAtOnce = 4096;
	/** Notes the host has received and not yet ended, scheduled or played at once: room for every
	    scheduled note on to sound once before a release. A note on that finds no room is dropped. */
	static constexpr size_t kMaxActiveNotes = Quorvanta::Schedule::kMaxEvents;
	/** Releases of all notes in one block: the host's (Bypass, a jump or a stop), and either the
	    application's or the loop end's, as a block that carries out the application's plays
	    nothing of the schedule. */
	static constexpr size_t kReleasesPerBlock = 2;
	/** A block's rooms. Kept: a note off for each pitch and source, or one release. At once: the
	    queue, then the note offs that found it full, counted per pitch. Gathered: a note off per
	    pitch on each side of the loop's end. */
	static constexpr Quorvanta::BlockEvents::Rooms kBlockRooms {
	    Quorvanta::NoteOffCounts::kGroups,
	    kReleasesPerBlock,
	    kMaxEventsAtOnce + Quorvanta::NoteOffCounts::kPitches,
	    kMaxQueuedEvents,
	    kMaxQueuedNoteOffs,
	    2 * Quorvanta::NoteOffCounts::kPitches};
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

	// Server thread: queues the application's event for the start of the next block.
	void playAtOnce (const Quorvanta::Event& event);

	// Audio thread: the steps of one block.
	struct BlockTransport
	{
		bool playing = false;
		bool playStateChanged = false;
		// Playing, and not starting where the previous block ended.
		bool jumped = false;
	};
	void readBypass (IParameterChanges& changes);
	// What the application's events played at once may do in a block: while the host plays or
	// is bypassed, they start nothing.
	enum class AtOnce
	{
		StartAndEnd,
		EndOnly
	};
	// True when it carried out the release the application asked for.
	bool takeEventsPlayedAtOnce (AtOnce what);
	BlockTransport reportTransport (const ProcessContext& context);
	void playScheduled (const ProcessContext& context, int32 numSamples, const BlockTransport& transport,
	                    bool bypassed);
	void fireScheduled (const Quorvanta::LoopWindow& window, bool afterWrap,
	                    const Quorvanta::Schedule::View& schedule);
	void fire (const Quorvanta::Event& event, int32 sampleOffset);
	void placeGatheredNoteOffs ();
	void releaseActiveNotes (int32 sampleOffset);
	void handOver (ProcessData& data);
	void keepForNextBlock (bool releaseOwed);

	// The host's Bypass: set by process from the parameter and by setState, saved by getState.
	std::atomic<bool> bypass {false};
	// Audio thread: whether the last block was bypassed.
	bool bypassApplied = false;
	// Server thread to audio thread, guarded by eventQueueMutex: the application's events to be
	// played at once, and its requests to release all notes in their place among them. A block
	// takes them at its start, so they never come between the block's own events.
	Quorvanta::RingQueue<Event> eventsAtOnce {kMaxEventsAtOnce};
	// Note offs that found the queue full, after everything in it; while there are any, what comes
	// later waits behind them or is dropped, so that the link's order holds.
	Quorvanta::NoteOffCounts lateNoteOffs;
	bool releaseAllPending = false;
	// How many of the waiting events came before the release was asked for.
	size_t releaseAfter = 0;
	std::mutex eventQueueMutex;
	// Audio thread: this block's events.
	Quorvanta::BlockEvents eventQueue {kBlockRooms};
	// Audio thread: the schedule's note offs past their room in this part of the block, per
	// pitch, and the latest offset of each pitch's.
	static constexpr int32 kNoneGathered = std::numeric_limits<int32>::min ();
	Quorvanta::NoteOffCounts gatheredNoteOffs;
	std::array<int32, Quorvanta::NoteOffCounts::kPitches> gatheredAt;
	// Audio thread: what the next block starts with. Note offs the host did not take, and
	// gathered ones that found no place, at most one per sounding note; or a release, which ends
	// them all: one the host did not wholly take, or one that found no place.
	Quorvanta::NoteOffCounts keptNoteOffs;
	bool releaseUnplaced = false;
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
	// Audio thread, in the hand-over: the notes whose note on the host took and whose note off it
	// has not. Reserved by initialize, so that the audio thread never allocates for it.
	Quorvanta::ActiveNotes activeNotes;
	// Where the previous block with a context started, and its length. A first block that
	// already plays counts as a jump unless it starts at the project's start.
	int64 lastProjectTimeSamples = 0;
	int32 lastNumSamples = 0;

	std::atomic<uint64> droppedEvents {0};
	// Audio thread: the schedule's events this block found no place for.
	uint64 droppedInBlock = 0;
	// Guards the peer connection against a disconnect while the server thread sends to it.
	std::mutex peerMutex;
};

} // namespace Vst
} // namespace Steinberg
