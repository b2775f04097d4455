#include "plugin/QuorvantaTesselProcessor.h"

#include "link/DebugLog.h"
#include "plugin/LoopWindow.h"
#include "plugin/MakeVstEvent.h"
#include "plugin/QuorvantaTesselIds.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Steinberg {
namespace Vst {

namespace {

constexpr uint32 kSnapshotFlags = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                                  ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
static_assert (kSnapshotFlags == 0x2E00, "the four flags of a complete transport snapshot");

// Wall clock in 100-nanosecond ticks since the Unix epoch.
int64 wallClockTicks ()
{
	using Ticks = std::chrono::duration<int64, std::ratio<1, 10000000>>;
	return std::chrono::duration_cast<Ticks> (std::chrono::system_clock::now ().time_since_epoch ()).count ();
}

// A failed send or lock inside a host call loses that one message; the call goes on.
template <typename F>
void contained (F&& step) noexcept
{
	try
	{
		step ();
	}
	catch (const std::exception& e)
	{
		Quorvanta::debugLog (e.what ());
	}
	catch (...)
	{
	}
}

bool isMessage (IMessage* message, const char* id)
{
	const char* messageId = message->getMessageID ();
	return messageId && std::strcmp (messageId, id) == 0;
}

bool readInt (IMessage* message, const char* attribute, int64& value)
{
	IAttributeList* attributes = message->getAttributes ();
	return attributes && attributes->getInt (attribute, value) == kResultOk;
}

} // namespace

QuorvantaTesselProcessor::QuorvantaTesselProcessor ()
: transportInfo (Quorvanta::TransportInfo {0.0, 4, 4, 0.0, 0.0, 0}), loopLength (DBL_MAX)
{
	setControllerClass (kQuorvantaTesselControllerUID);
}

QuorvantaTesselProcessor::~QuorvantaTesselProcessor ()
{
	// A host may release the processor without terminate: the handlers use the members below,
	// so the server thread must end before any of them goes.
	stopLink ();
}

FUnknown* QuorvantaTesselProcessor::createInstance (void* /*context*/)
{
	return static_cast<IAudioProcessor*> (new QuorvantaTesselProcessor);
}

tresult PLUGIN_API QuorvantaTesselProcessor::initialize (FUnknown* context)
{
	const tresult result = AudioEffect::initialize (context);
	if (result != kResultOk)
		return result;

	addAudioOutput (STR16 ("Stereo Out"), SpeakerArr::kStereo);
	addEventInput (STR16 ("MIDI In"), 16);
	addEventOutput (STR16 ("MIDI Out"), 16);
	addEventInput (STR16 ("Event In"), 1);
	// Here, not at the processing set-up, which a host may leave out: the audio thread never
	// allocates for a note, and no note on finds the list without room.
	handOver.reserve ();

	server = std::make_unique<Quorvanta::Server> ();
	installServerCallbacks ();
	return kResultOk;
}

void QuorvantaTesselProcessor::installServerCallbacks ()
{
	server->onServerStatusChange = [this] (ServerStatus status) { handleServerStatus (status); };
	server->onReceiveEvent = [this] (Quorvanta::Event event) { handleEvent (event); };
	server->onReceiveTitle = [this] (std::string title) { handleTitle (title); };
	server->onTransportInfoRequest = [this] () { transportInfoRequested.store (true); };
	server->onTrackIndexChange = [this] (int index) { sendTrackIndexChanged (index); };
	server->onGenerationStatusChange = [this] (Quorvanta::GenerationStatus status) {
		sendGenerationStatusChanged (static_cast<int32> (status));
	};
	server->onKeyChange = [this] (int key) { sendKeyChanged (key); };
	server->onScaleChange = [this] (int scale) { sendScaleChanged (scale); };
	server->onDAWModeChange = [this] (bool on) {
		sendDAWModeChanged (on);
		if (!on)
			clearSchedule ();
	};
	server->onKeyEnabledChange = [this] (bool enabled) { sendKeyEnabledChanged (enabled); };
	server->onScaleEnabledChange = [this] (bool enabled) { sendScaleEnabledChanged (enabled); };
	server->onTransportSyncRequest = [this] () {
		// Server thread: a whole snapshot, even while process is writing the next one.
		server->sendTransportSyncReply (transportInfo.load ());
	};
	server->onClearEvents = [this] () { clearSchedule (); };
	server->onLoopLengthChange = [this] (double length) { loopLength.store (length); };
}

tresult PLUGIN_API QuorvantaTesselProcessor::setActive (TBool state)
{
	if (state && server && !server->isRunning ())
	{
		// A link that cannot start leaves the plug-in usable without it.
		contained ([this] { server->start (); });
	}
	return AudioEffect::setActive (state);
}

tresult PLUGIN_API QuorvantaTesselProcessor::terminate ()
{
	stopLink ();
	std::lock_guard<std::mutex> lock (peerMutex);
	return AudioEffect::terminate ();
}

void QuorvantaTesselProcessor::stopLink ()
{
	if (!server)
		return;
	// The stop's own status reports, and events or titles read meanwhile, must not reach us.
	server->onServerStatusChange = nullptr;
	server->onReceiveEvent = nullptr;
	server->onReceiveTitle = nullptr;
	server->stop ();
	server.reset ();
}

tresult PLUGIN_API QuorvantaTesselProcessor::connect (IConnectionPoint* other)
{
	std::lock_guard<std::mutex> lock (peerMutex);
	return AudioEffect::connect (other);
}

tresult PLUGIN_API QuorvantaTesselProcessor::disconnect (IConnectionPoint* other)
{
	std::lock_guard<std::mutex> lock (peerMutex);
	return AudioEffect::disconnect (other);
}

tresult PLUGIN_API QuorvantaTesselProcessor::setState (IBStream* state)
{
	// A stream shorter than the flag leaves Bypass as it is.
	int32 flag = 0;
	if (state && IBStreamer (state, kLittleEndian).readInt32 (flag))
		bypass.store (flag != 0);
	return kResultOk;
}

tresult PLUGIN_API QuorvantaTesselProcessor::getState (IBStream* state)
{
	if (!state)
		return kInvalidArgument;
	IBStreamer streamer (state, kLittleEndian);
	streamer.writeInt32 (bypass.load () ? 1 : 0);
	return kResultOk;
}

tresult PLUGIN_API QuorvantaTesselProcessor::canProcessSampleSize (int32 /*symbolicSampleSize*/)
{
	// The audio buffers are never touched, so any sample size will do.
	return kResultTrue;
}

uint32 PLUGIN_API QuorvantaTesselProcessor::getProcessContextRequirements ()
{
	using R = IProcessContextRequirements;
	return R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedTempo | R::kNeedTimeSignature |
	       R::kNeedChord | R::kNeedTransportState;
}

//------------------------------------------------------------------------
// Commands from the controller, on the host's UI thread.

tresult PLUGIN_API QuorvantaTesselProcessor::notify (IMessage* message)
{
	if (!message)
		return kInvalidArgument;
	tresult result = kResultOk;
	contained ([&] {
		int64 value = 0;
		if (isMessage (message, "Generate"))
		{
			int64 scale = 0;
			if (server && readInt (message, "Key", value) && readInt (message, "Scale", scale))
				server->sendGenerate (static_cast<int32> (value), static_cast<int32> (scale));
		}
		else if (isMessage (message, "SkipNext"))
		{
			if (server)
				server->sendSkipNext ();
		}
		else if (isMessage (message, "SkipPrevious"))
		{
			if (server)
				server->sendSkipPrevious ();
		}
		else if (isMessage (message, "KeyOption"))
		{
			if (readInt (message, "Value", value) && server)
				server->sendKeyOption (static_cast<int32> (value));
		}
		else if (isMessage (message, "ScaleOption"))
		{
			if (readInt (message, "Value", value) && server)
				server->sendScaleOption (static_cast<int32> (value));
		}
		else if (isMessage (message, "EnableDAWMode"))
		{
			if (server)
				server->sendEnableDAWMode ();
		}
		else
		{
			result = AudioEffect::notify (message);
		}
	});
	return result;
}

//------------------------------------------------------------------------
// The link's handlers, on the server thread.

void QuorvantaTesselProcessor::handleServerStatus (ServerStatus status)
{
	sendServerStatusChanged (static_cast<int32> (status));
	if (status != ServerStatus::Connected)
		clearSchedule ();
}

namespace {

bool isMidiValue (int32 value)
{
	return value >= 0 && value <= 127;
}

// A value outside MIDI's range would reach the host as another event or as an index out of range.
bool inMidiRange (const Quorvanta::Event& event)
{
	if (event.type == Quorvanta::MidiEventType::ControlChange)
		return isMidiValue (event.controller) && isMidiValue (event.value);
	return isMidiValue (event.note) && isMidiValue (event.velocity);
}

} // namespace

void QuorvantaTesselProcessor::handleEvent (Quorvanta::Event event)
{
	if (!inMidiRange (event))
	{
		Quorvanta::debugLog ("Server::onReceiveEvent: MIDI value outside 0 to 127, event dropped");
		return;
	}
	// 0.0, -0.0 and positions that are not numbers are scheduled; only negative ones play at once.
	if (!(event.beatPosition < 0))
	{
		if (scheduledEvents.append (event))
		{
			scheduleFullLogged = false;
			return;
		}
		droppedEvents.fetch_add (1, std::memory_order_relaxed);
		if (!scheduleFullLogged)
		{
			scheduleFullLogged = true;
			Quorvanta::debugLog ("Server::onReceiveEvent: the schedule holds " +
			                     std::to_string (Quorvanta::Schedule::kMaxEvents) +
			                     " events, dropping more until it is cleared");
		}
		return;
	}
	// Playing or bypassed, the application starts nothing at once. A note off starts nothing: it
	// goes out for a note the application played at once that still sounds.
	if (event.type != Quorvanta::MidiEventType::NoteOff && (isPlaying.load () || bypass.load ()))
		return;
	const auto vstEvent = makeVstEvent (event, 0);
	if (vstEvent && !handOver.playAtOnce (*vstEvent))
		droppedEvents.fetch_add (1, std::memory_order_relaxed);
}

void QuorvantaTesselProcessor::handleTitle (const std::string& title)
{
	std::printf ("onReceiveTitle %s", title.c_str ());
	std::lock_guard<std::mutex> lock (peerMutex);
	sendTextMessage (title.c_str ());
}

void QuorvantaTesselProcessor::clearSchedule ()
{
	scheduledEvents.clear ();
	handOver.requestRelease ();
}

tresult QuorvantaTesselProcessor::sendIntMessage (const char* id, const char* attribute, int64 value)
{
	std::lock_guard<std::mutex> lock (peerMutex);
	IPtr<IMessage> message = owned (allocateMessage ());
	if (!message)
		return kResultFalse;
	message->setMessageID (id);
	if (IAttributeList* attributes = message->getAttributes ())
		attributes->setInt (attribute, value);
	sendMessage (message);
	return kResultOk;
}

tresult QuorvantaTesselProcessor::sendServerStatusChanged (int32 status)
{
	return sendIntMessage ("ServerStatusChanged", "Status", status);
}

tresult QuorvantaTesselProcessor::sendGenerationStatusChanged (int32 status)
{
	return sendIntMessage ("GenerationStatusChanged", "Value", status);
}

tresult QuorvantaTesselProcessor::sendTrackIndexChanged (int32 index)
{
	return sendIntMessage ("TrackIndexChanged", "Value", index);
}

tresult QuorvantaTesselProcessor::sendKeyChanged (int32 key)
{
	return sendIntMessage ("KeyChanged", "Value", key);
}

tresult QuorvantaTesselProcessor::sendScaleChanged (int32 scale)
{
	return sendIntMessage ("ScaleChanged", "Value", scale);
}

tresult QuorvantaTesselProcessor::sendDAWModeChanged (bool on)
{
	return sendIntMessage ("DAWModeChanged", "Value", on ? 1 : 0);
}

tresult QuorvantaTesselProcessor::sendKeyEnabledChanged (bool enabled)
{
	return sendIntMessage ("KeyEnabledChanged", "Value", enabled ? 1 : 0);
}

tresult QuorvantaTesselProcessor::sendScaleEnabledChanged (bool enabled)
{
	return sendIntMessage ("ScaleEnabledChanged", "Value", enabled ? 1 : 0);
}

//------------------------------------------------------------------------
// One block, on the audio thread.

tresult PLUGIN_API QuorvantaTesselProcessor::process (ProcessData& data)
{
	if (data.inputParameterChanges)
		contained ([&] { readBypass (*data.inputParameterChanges); });
	const bool bypassed = bypass.load ();

	BlockTransport transport;
	if (const ProcessContext* context = data.processContext)
		transport = reportTransport (*context);
	const bool stopped = transport.playStateChanged && !transport.playing;
	// What the host ended at the block's start, by Bypass, a jump or a stop, ends first: after
	// what earlier blocks kept, before anything the application sent meanwhile.
	if ((bypassed && !bypassApplied) || transport.jumped || stopped)
		handOver.release (0);
	bypassApplied = bypassed;
	bool applicationReleased = false;
	contained ([&] {
		using AtOnce = Quorvanta::HandOver::AtOnce;
		applicationReleased =
		    handOver.takeEventsPlayedAtOnce (isPlaying.load () || bypassed ? AtOnce::EndOnly : AtOnce::StartAndEnd);
	});
	// In the block that carries out the application's release or a stop, nothing of the schedule
	// fires and the cursor stays.
	if (const ProcessContext* context = data.processContext)
		contained ([&] {
			if (!applicationReleased && !stopped)
				playScheduled (*context, data.numSamples, transport, bypassed);
		});

	// Without a list the hand-over runs all the same, as if the host refused everything: nothing
	// waits to start late, and only what must still end waits.
	contained ([&] {
		const uint64 dropped = handOver.deliver (data.inputEvents, data.outputEvents);
		if (dropped > 0)
			droppedEvents.fetch_add (dropped, std::memory_order_relaxed);
	});
	if (data.processContext)
	{
		lastProjectTimeSamples = data.processContext->projectTimeSamples;
		lastNumSamples = data.numSamples;
	}
	return kResultOk;
}

void QuorvantaTesselProcessor::readBypass (IParameterChanges& changes)
{
	const int32 count = changes.getParameterCount ();
	for (int32 i = 0; i < count; ++i)
	{
		IParamValueQueue* queue = changes.getParameterData (i);
		if (!queue || queue->getParameterId () != kBypassId)
			continue;
		// The whole block follows the value its last point leaves.
		const int32 points = queue->getPointCount ();
		int32 sampleOffset = 0;
		ParamValue value = 0;
		if (points > 0 && queue->getPoint (points - 1, sampleOffset, value) == kResultOk)
			bypass.store (value >= 0.5);
	}
}

QuorvantaTesselProcessor::BlockTransport QuorvantaTesselProcessor::reportTransport (const ProcessContext& context)
{
	const uint32 state = context.state;
	BlockTransport block;

	if ((state & ProcessContext::kTempoValid) && !std::isnan (context.tempo) && context.tempo != lastTempo &&
	    server)
	{
		lastTempo = context.tempo;
		contained ([&] { server->sendTempo (context.tempo); });
	}

	const bool playing = (state & ProcessContext::kPlaying) != 0;
	block.playing = playing;
	if (playing != isPlaying.load ())
	{
		isPlaying.store (playing);
		block.playStateChanged = true;
		if (server)
		{
			const Quorvanta::TransportInfo before = transportInfo.load ();
			contained ([&] { server->sendPlayingState (playing, before); });
		}
	}

	if ((state & kSnapshotFlags) == kSnapshotFlags)
	{
		const Quorvanta::TransportInfo snapshot {context.tempo,          context.timeSigNumerator,
		                                         context.timeSigDenominator, context.projectTimeMusic,
		                                         context.barPositionMusic, wallClockTicks ()};
		transportInfo.store (snapshot);

		// Continuous when the block starts within the previous block, measured by that block's
		// length: hosts that vary their block size do not jump. Wrapping arithmetic: absurd
		// positions from a host must not be undefined behaviour.
		const auto ahead = static_cast<int64> (static_cast<uint64> (context.projectTimeSamples) -
		                                       static_cast<uint64> (std::max<int32> (lastNumSamples, 0)) -
		                                       static_cast<uint64> (lastProjectTimeSamples));
		block.jumped = playing && (context.projectTimeSamples < lastProjectTimeSamples || ahead > 0);
		if (block.jumped && server)
			contained ([&] { server->sendPositionChange (snapshot); });

		// A jump takes the cursor from the host as a start does, so nothing skipped fires.
		if (playing && (block.playStateChanged || block.jumped))
			loopCursor = context.projectTimeMusic;
	}

	if ((state & ProcessContext::kChordValid) &&
	    (context.chord.rootNote != lastChord.rootNote || context.chord.keyNote != lastChord.keyNote ||
	     context.chord.chordMask != lastChord.chordMask))
	{
		lastChord = context.chord;
		if (server)
			contained ([&] {
				server->sendChord (lastChord.rootNote, lastChord.keyNote, lastChord.chordMask);
			});
	}

	if (transportInfoRequested.load ())
	{
		const Quorvanta::TransportInfo snapshot = transportInfo.load ();
		// Not a number counts as no tempo: the request waits for a complete snapshot.
		if (snapshot.tempo != 0.0 && !std::isnan (snapshot.tempo))
		{
			transportInfoRequested.store (false);
			if (server)
				contained ([&] { server->sendTransportInfoReply (snapshot); });
		}
	}
	return block;
}

void QuorvantaTesselProcessor::playScheduled (const ProcessContext& context, int32 numSamples,
                                              const BlockTransport& transport, bool bypassed)
{
	if (transport.playing)
	{
		Quorvanta::LoopWindow window;
		if (Quorvanta::LoopWindow::make (loopCursor, context.projectTimeMusic, transportInfo.load ().tempo,
		                                 context.sampleRate, numSamples, loopLength.load (), window))
		{
			// Bypassed, nothing fires but the cursor keeps following the host, so that the
			// schedule plays on from the host's position once Bypass is off.
			scheduledEvents.read ([&] (const Quorvanta::Schedule::View& schedule) {
				if (!bypassed)
					fireScheduled (window, false, schedule);
				if (window.wraps)
				{
					// Notes sounding at the loop's end stop there; the next pass starts clean.
					handOver.release (window.wrapOffset ());
					if (!bypassed)
						fireScheduled (window, true, schedule);
				}
			});
			loopCursor = window.wrappedEnd;
		}
		else if (!std::isnan (window.host))
		{
			// No tempo yet: nothing can be placed, the cursor follows the host.
			loopCursor = window.host;
		}
	}
}

void QuorvantaTesselProcessor::fireScheduled (const Quorvanta::LoopWindow& window, bool afterWrap,
                                              const Quorvanta::Schedule::View& schedule)
{
	const auto wanted =
	    afterWrap ? Quorvanta::LoopWindow::Placement::AfterWrap : Quorvanta::LoopWindow::Placement::BeforeWrap;
	// Runs of positions that lie outside the window are skipped whole, and the rest read the
	// positions alone until one is due: a long schedule costs a block little.
	const auto due = window.due ();
	const double* const positions = schedule.positions;
	schedule.forEach ([due] (double lowest, double highest) { return due.mayHold (lowest, highest); },
	                  [&, due] (size_t i) {
		                  if (!due (positions[i]))
			                  return;
		                  int32 offset = 0;
		                  if (window.place (positions[i], offset) == wanted)
			                  handOver.schedule (schedule.events[i], offset);
	                  });
}

} // namespace Vst
} // namespace Steinberg
