// Drives the processor as a host and the companion application would, from a script of steps
// read off the fuzzer's bytes: single-threaded and deterministic, each input on a new processor,
// the application's side through the handlers that the link calls. A host model plays every
// block's list in time order and keeps one voice per note on of the module's.
//
// After every block: the list never goes back in time (where the host's own input came out of
// order, the module's own events among themselves), the module's offsets lie in the block, the
// host's own events pass through unchanged and in order when the list took everything, a playing
// block starts no more of the schedule's events than a block's room holds, no note off comes for
// a pitch with no voice, and once the host has stopped and taken a whole block since, no voice
// from before the stop sounds.
//
// Some scheduled notes are sent as pairs, a note on and its note off, each on a pitch of its own,
// so that the model can follow their voices: in a stretch of blocks in which nothing else may end
// a voice or move the schedule's cursor (no locate, jump, stop, Bypass, release, new loop length,
// refused event, missing context, list or snapshot), a followed voice ends where its note off
// falls, in the block that holds it: neither before nor after, but at the next block's start
// where that block placed a whole room of the schedule's events. Some pairs are crowded by a
// burst sent after them: a pair with fewer than a room's events ahead of it in the schedule is
// among the first a block places, so where no note off of the schedule can end a note that
// sounds from an earlier block, its note on is heard where it falls.
//
// At the end the application ends every note it believes it played at once and the host, stopped,
// takes blocks with room: nothing may sound. A host that passes no context never shows the module
// its stop, so there only what started without a context must have ended. Once the application
// has gone, nothing at all.
//
// A failure prints what the host heard and aborts, so that the input is kept as a crash. With
// PROCESSOR_FUZZER_TRACE set, an input's steps and every block's list are printed as they run.

#include "plugin/QuorvantaTesselProcessor.h"

#include "HostModel.h"

#include "host/eventlist.h"
#include "host/parameterchanges.h"
#include "host/transport.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Steinberg {
namespace Vst {

// The processor's link, whose handlers the application's steps call directly.
struct ProcessorProbe
{
	static Quorvanta::Server& link (QuorvantaTesselProcessor& processor) { return *processor.server; }
};

} // namespace Vst
} // namespace Steinberg

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000;
constexpr int32 kMaxBlock = 8192;
// Room for everything a block can hand over, the host's own events included.
constexpr size_t kWholeList = 1 << 15;
// Work per input, so that an input of a few bytes cannot run for long: a step costs one; a block
// eight, one more for every 16 events the schedule may hold, as it walks them all, and one for
// every event it hands over.
constexpr long kMaxWork = 120000;
constexpr size_t kMaxHostEvents = 1024;

const bool tracing = std::getenv ("PROCESSOR_FUZZER_TRACE") != nullptr;

// Bursts land on the edges of rooms sized in powers of two as often as beside them.
constexpr long kRepeats[] = {127,  128,  129,  255,  256,   257,   4095,  4096,
                             4097, 4224, 8192, 8193, 16384, 65535, 65536, 65537};
constexpr long kBursts[] = {2, 16, 128, 4095, 4096, 4097, 8193, 65537};

// Guidance beyond the processor's branches: how many note ons and controller changes of its own
// the module handed over in one block, in eighths of an octave, so that an input that crowds a
// block further counts as new and the fuzzer climbs towards the rooms' edges. Counted apart for
// stopped blocks (the application's events at once), playing ones (the schedule's), and, in a
// block across the loop's end, for those before the end, with and without more after it. Note
// offs are left out: one release makes thousands.
enum class BlockKind
{
	Stopped,
	Playing,
	BeforeTheLoopEnd,
	BeforeTheLoopEndWithMoreAfter,
	kCount
};
__attribute__ ((used, section ("__libfuzzer_extra_counters"))) uint8_t
    crowding[static_cast<size_t> (BlockKind::kCount)][16 * 8];

void countCrowding (size_t n, BlockKind kind)
{
	if (n == 0)
		return;
	int octave = 0;
	while ((n >> (octave + 1)) != 0 && octave < 15)
		++octave;
	const size_t eighth = octave >= 3 ? (n >> (octave - 3)) & 7 : (n << (3 - octave)) & 7;
	uint8_t& counter = crowding[static_cast<size_t> (kind)][static_cast<size_t> (octave) * 8 + eighth];
	if (counter < 255)
		++counter;
}

// And how many followed voices an input started in a settled stretch, and followed to their end,
// and how many pairs' note ons it expected, in any block and in a crowded one: the rules on where
// a voice starts and ends need them, which a random script rarely keeps up for long.
enum class Following
{
	Started,
	Ended,
	Expected,
	ExpectedInACrowd,
	kCount
};
__attribute__ ((used, section ("__libfuzzer_extra_counters"))) uint8_t
    following[static_cast<size_t> (Following::kCount)];

void countFollowing (Following what)
{
	uint8_t& counter = following[static_cast<size_t> (what)];
	if (counter < 255)
		++counter;
}

[[noreturn]] void fail (const std::string& what)
{
	std::fprintf (stderr, "host model: %s\n", what.c_str ());
	std::abort ();
}

using tessel::HostModel;

class Script
{
public:
	Script (const uint8_t* data, size_t size) : data (data), size (size) {}

	bool done () const { return pos >= size; }
	// Past the end every byte reads as 0, so that a cut step still runs.
	uint8_t byte () { return pos < size ? data[pos++] : 0; }
	size_t position () const { return pos; }
	void seek (size_t p) { pos = p; }

private:
	const uint8_t* data;
	size_t size;
	size_t pos = 0;
};

// Mostly a few pitches, so that notes meet on them; now and then the edges and beyond.
int32 pitchOf (uint8_t b)
{
	static constexpr int32 edges[] = {0, 1, 126, 127, 128, -1, 255, 1000, 36, 48, 72, 84, 96, 59, 68, 24};
	return b < 0xF0 ? 60 + (b & 7) : edges[b & 15];
}

int32 valueOf (uint8_t b)
{
	static constexpr int32 edges[] = {0, 1, 126, 127, 128, -1, 255, 1000, 64, 100, 7, 74, 2, 3, 120, 121};
	return b < 0xF0 ? (b & 0x7F) : edges[b & 15];
}

// Mostly a place in the loop the application set, so that its end is as near as its middle; now
// and then the edges of a position.
double beatOf (uint8_t b, double loop)
{
	const double edges[] = {std::nan (""), -0.0, HUGE_VAL, 1e300, 8.0, 16.0, 64.0, 1e-300};
	return b < 0xF8 ? b / 248.0 * loop : edges[b & 7];
}

// A loop length that is no positive number means no loop; its places are then those of 8 beats.
double placesOf (double loopLength)
{
	return loopLength > 0 && loopLength < 64 ? loopLength : 8.0;
}

class Run
{
public:
	Run ()
	{
		// No host context: the messages for the controller, which cost more than a block, are not
		// made; everything else a handler does happens.
		processor = owned (new QuorvantaTesselProcessor);
		if (processor->initialize (nullptr) != kResultOk)
			fail ("initialize failed");
		ProcessSetup setup {kRealtime, kSample32, kMaxBlock, kRate};
		processor->setupProcessing (setup);
		activate ();
		link ().onServerStatusChange (ServerStatus::Started);
		link ().onServerStatusChange (ServerStatus::Connected);
		bypassOn->add (QuorvantaTesselProcessor::kBypassId, 0, 1.0);
		bypassOff->add (QuorvantaTesselProcessor::kBypassId, 0, 0.0);
	}

	~Run ()
	{
		processor->setProcessing (false);
		processor->setActive (false);
		processor->terminate ();
	}

	void play (Script& script)
	{
		while (!script.done () && withinBudget ())
			step (script);
		finish ();
	}

private:
	enum Step : uint8_t
	{
		Block,
		Play,
		Locate,
		HostLoop,
		Tempo,
		Bypass,
		Reactivate,
		ListRoom,
		HostMidi,
		Scheduled,
		AtOnce,
		Clear,
		LoopLength,
		DawMode,
		Reconnect,
		Message,
		Repeat,
		Pair,
		Host,
		Crowd,
		kSteps
	};

	// Pitches that only pairs use, so that each of their voices is the pair's.
	static constexpr int32 kFirstFollowed = 100;
	static constexpr size_t kFollowed = 8;
	struct Followed
	{
		bool present = false;  // in the schedule since the application's last release
		bool followed = false; // and its positions still mean what they meant when it was sent
		bool placedFirst = false; // fewer than a block's room of events ahead of it in the schedule
		double on = 0;         // in the loop
		double off = 0;
		int voices = 0;        // of its pitch that sound
		bool tracking = false; // the oldest of them is followed
		double endBeat = 0;    // the host's beat at which its note off falls
	};

	static bool isFollowedPitch (int32 pitch)
	{
		return pitch >= kFirstFollowed && pitch < kFirstFollowed + static_cast<int32> (kFollowed);
	}

	Quorvanta::Server& link () { return ProcessorProbe::link (*processor); }
	bool withinBudget () const { return work < kMaxWork; }

	// Activation as a host does it; the link is not started, its handlers are called directly.
	void activate ()
	{
		processor->AudioEffect::setActive (true);
		processor->setProcessing (true);
	}

	void step (Script& script)
	{
		++work;
		const auto op = static_cast<Step> (script.byte () % kSteps);
		if (tracing)
			std::fprintf (stderr, "step %d at byte %zu\n", static_cast<int> (op), script.position () - 1);
		switch (op)
		{
			case Block:
			{
				static constexpr int32 sizes[] = {0,   1,   2,    31,   32,   64,   100,  128,
				                                  256, 500, 512, 1000, 2048, 4096, 6000, 8192};
				const int32 numSamples = sizes[script.byte () & 15];
				block (numSamples, script.byte ());
				break;
			}
			case Play:
			{
				const bool playing = script.byte () & 1;
				unsettled = unsettled || playing != transport.playing ();
				transport.setPlaying (playing);
				break;
			}
			case Locate:
			{
				unsettled = true;
				// Into the loop, or anywhere from a pre-roll on.
				const uint8_t b = script.byte ();
				transport.locateMusic (b < 0x80 ? b / 128.0 * placesOf (loopLength) : (b - 0x90) / 8.0);
				break;
			}
			case HostLoop:
			{
				const uint8_t b = script.byte ();
				cycleStart = (b & 15) / 2.0;
				cycleEnd = b == 0 ? 0 : cycleStart + 0.5 + ((b >> 4) & 7) / 2.0;
				break;
			}
			case Tempo:
			{
				static constexpr double tempos[] = {120, 90, 147.5, 60, 240, 30, 300, 1};
				transport.setTempo (tempos[script.byte () & 7]);
				break;
			}
			case Bypass:
				unsettled = true;
				pendingBypass = (script.byte () & 1) ? bypassOn.get () : bypassOff.get ();
				break;
			case Reactivate:
				processor->setProcessing (false);
				processor->setActive (false);
				activate ();
				break;
			case ListRoom:
			{
				static constexpr size_t rooms[] = {0, 1, 2, 3, 4, 5, 8, 16, 100, 257, 4095, 4096, 4097, 8192, kWholeList, kWholeList};
				listRoom = rooms[script.byte () & 15];
				break;
			}
			case HostMidi:
			{
				const uint8_t how = script.byte ();
				Event e {};
				e.type = (how & 2) ? Event::kNoteOffEvent : Event::kNoteOnEvent;
				e.busIndex = how & 1;
				e.flags = Event::kIsLive;
				e.noteOn.pitch = static_cast<int16> (pitchOf (script.byte ()) & 0x7F);
				e.noteOn.noteId = static_cast<int32> (hostEvents.size ());
				e.sampleOffset = script.byte () * 32;
				if (hostEvents.size () < kMaxHostEvents)
					hostEvents.push_back (e);
				// Now and then the host hands its own events out of order.
				hostEventsInOrder = hostEventsInOrder && !(how & 4);
				break;
			}
			case Scheduled:
			case AtOnce:
			{
				// The type in the low bits, whether to spread in the next, and how many to send at
				// once in the high four: mostly one, now and then a burst.
				const uint8_t how = script.byte ();
				const auto type = static_cast<Quorvanta::MidiEventType> ((how & 3) % 3);
				const bool spread = op == Scheduled && (how & 4);
				const long count = (how >> 4) < 8 ? 1 : kBursts[(how >> 4) & 7];
				const double from = op == AtOnce ? -1.0 : beatOf (script.byte (), placesOf (loopLength));
				const int32 a = script.byte ();
				const int32 b = script.byte ();
				Quorvanta::Event event;
				event.type = type;
				event.note = pitchOf (static_cast<uint8_t> (a));
				event.velocity = valueOf (static_cast<uint8_t> (b));
				event.controller = valueOf (static_cast<uint8_t> (a));
				event.value = event.velocity;
				// A burst, or a repeat, spread evenly over the loop from there, as a dense pattern.
				const long share = count > 1 ? count : repeats;
				for (long i = 0; i < count && withinBudget (); ++i)
				{
					const long place = count > 1 ? i : repetition;
					const double places = placesOf (loopLength);
					event.beatPosition = spread && share > 1 && std::isfinite (from)
					                         ? std::fmod (from + places * static_cast<double> (place) / static_cast<double> (share), places)
					                         : from;
					send (event);
					++work;
				}
				break;
			}
			case Clear:
				link ().onClearEvents ();
				released ();
				break;
			case LoopLength:
			{
				const double lengths[] = {4.0, 0.25, 0.5, 1.0, 2.0, 3.0, 8.0, 0.1,
				                          DBL_MAX, 0.0, -1.0, std::nan (""), 1e-9, 16.0, 1.5, 4.0};
				loopLength = lengths[script.byte () & 15];
				link ().onLoopLengthChange (loopLength);
				// The pairs' positions were chosen in the old loop.
				unsettled = true;
				for (Followed& f : followed)
					f.followed = false;
				break;
			}
			case DawMode:
			{
				const bool on = script.byte () & 1;
				link ().onDAWModeChange (on);
				if (!on)
					released ();
				break;
			}
			case Reconnect:
			{
				static constexpr ServerStatus ends[] = {ServerStatus::Disconnected, ServerStatus::Started,
				                                        ServerStatus::Failed, ServerStatus::Connected};
				const ServerStatus end = ends[script.byte () & 3];
				link ().onServerStatusChange (end);
				link ().onServerStatusChange (ServerStatus::Connected);
				if (end != ServerStatus::Connected)
					released ();
				break;
			}
			case Message:
				message (script.byte (), script.byte ());
				break;
			case Repeat:
			{
				// The next step, n times: a burst of thousands costs a byte.
				const uint8_t k = script.byte ();
				const long n = k < 0xC0 ? (k & 0x3F) + 1 : kRepeats[k & 15];
				const size_t from = script.position ();
				const long outerRepeats = repeats;
				const long outerRepetition = repetition;
				repeats = n;
				for (repetition = 0; repetition < n && withinBudget (); ++repetition)
				{
					script.seek (from);
					step (script);
				}
				repeats = outerRepeats;
				repetition = outerRepetition;
				break;
			}
			case Pair:
			{
				const uint8_t which = script.byte ();
				const uint8_t at = script.byte ();
				const uint8_t length = script.byte ();
				schedulePair (which % kFollowed, at, length);
				break;
			}
			case Host:
				// From here on, a host that passes no context, or one that does again.
				contextless = script.byte () & 1;
				break;
			case Crowd:
			{
				const uint8_t which = script.byte ();
				const uint8_t at = script.byte ();
				const uint8_t length = script.byte ();
				const uint8_t how = script.byte ();
				const int32 pitch = pitchOf (script.byte ());
				if (schedulePair (which % kFollowed, at, length))
					crowd (followed[which % kFollowed], how, pitch);
				break;
			}
			case kSteps:
				break;
		}
	}

	void message (uint8_t which, uint8_t value)
	{
		switch (which % 9)
		{
			case 0:
				link ().onTransportInfoRequest ();
				break;
			case 1:
				link ().onTransportSyncRequest ();
				break;
			case 2:
				link ().onReceiveTitle (std::string (value % 8, 't'));
				break;
			case 3:
				link ().onGenerationStatusChange (static_cast<Quorvanta::GenerationStatus> (value % 4));
				break;
			case 4:
				link ().onTrackIndexChange (value);
				break;
			case 5:
				link ().onKeyChange (value);
				break;
			case 6:
				link ().onScaleChange (value);
				break;
			case 7:
				link ().onKeyEnabledChange (value & 1);
				break;
			default:
				link ().onScaleEnabledChange (value & 1);
				break;
		}
	}

	// The application's side: what it sends, and what it believes it played at once.
	void send (const Quorvanta::Event& event)
	{
		link ().onReceiveEvent (event);
		if (!(event.beatPosition < 0))
			++scheduled;
		// The link drops a note whose number or velocity is no MIDI value.
		const auto midi = [] (int32 v) { return v >= 0 && v <= 127; };
		if (!midi (event.note) || !midi (event.velocity))
			return;
		if (!(event.beatPosition < 0))
		{
			// A pair's note off ends only its own voice, which the pair's rules look after.
			if (event.type == Quorvanta::MidiEventType::NoteOff && !isFollowedPitch (event.note))
				endedBySchedule.set (static_cast<size_t> (event.note));
			return;
		}
		if (event.type == Quorvanta::MidiEventType::NoteOn)
			++believed[event.note];
		else if (event.type == Quorvanta::MidiEventType::NoteOff)
		{
			auto it = believed.find (event.note);
			if (it != believed.end () && --it->second == 0)
				believed.erase (it);
		}
	}

	// A release the application asked for: the schedule is empty, and nothing it played sounds.
	void released ()
	{
		believed.clear ();
		endedBySchedule.reset ();
		scheduled = 0;
		unsettled = true;
		for (Followed& f : followed)
			f.present = f.followed = false;
	}

	// A note on at a place in the loop and its note off later in the same pass, on a pitch with no
	// pair yet; not sent where the schedule might drop the note off. True when sent.
	bool schedulePair (size_t which, uint8_t at, uint8_t length)
	{
		Followed& f = followed[which];
		if (f.present || scheduled + 2 > static_cast<long> (Quorvanta::Schedule::kMaxEvents))
			return false;
		const double places = placesOf (loopLength);
		f.on = at / 256.0 * places;
		f.off = f.on + (length + 1) / 257.0 * (places - f.on);
		if (!(f.on < f.off && f.off < places))
			return false;
		f.present = f.followed = true;
		f.placedFirst = scheduled + 2 <= static_cast<long> (QuorvantaTesselProcessor::kMaxQueuedEvents);
		Quorvanta::Event event;
		event.note = kFirstFollowed + static_cast<int32> (which);
		event.type = Quorvanta::MidiEventType::NoteOn;
		event.velocity = 100;
		event.beatPosition = f.on;
		send (event);
		event.type = Quorvanta::MidiEventType::NoteOff;
		event.velocity = 0;
		event.beatPosition = f.off;
		send (event);
		return true;
	}

	// A burst behind a pair, at its note on or its note off, together or over a span of a few
	// blocks: short notes, note ons, note offs or controller changes, enough to crowd a block.
	void crowd (const Followed& f, uint8_t how, int32 pitch)
	{
		static constexpr long counts[] = {4095, 4096, 4097, 8193};
		static constexpr double spans[] = {0, 1.0 / 256, 1.0 / 32, 1.0 / 4};
		const long count = counts[how & 3];
		const int kind = (how >> 2) & 3;
		const double from = (how & 0x10) ? f.off : f.on;
		const double span = spans[(how >> 5) & 3];
		const double step = span / static_cast<double> (count);
		const double places = placesOf (loopLength);
		Quorvanta::Event event;
		event.note = pitch;
		event.controller = 1;
		for (long i = 0; i < count && withinBudget (); ++i)
		{
			event.beatPosition = std::fmod (from + step * static_cast<double> (i), places);
			event.velocity = 100;
			event.value = static_cast<int32> (i % 128);
			event.type = kind == 3 ? Quorvanta::MidiEventType::ControlChange
			             : kind == 2 ? Quorvanta::MidiEventType::NoteOff
			                         : Quorvanta::MidiEventType::NoteOn;
			send (event);
			if (kind == 0)
			{
				event.type = Quorvanta::MidiEventType::NoteOff;
				event.velocity = 0;
				event.beatPosition = std::fmod (event.beatPosition + step / 2, places);
				send (event);
			}
			work += 1 + (kind == 0);
		}
	}

	void block (int32 numSamples, uint8_t flags)
	{
		work += 8 + std::min (scheduled, 65536L) / 16;
		const uint8_t shape = flags & 15;
		const bool withContext = !contextless && shape != 1;
		const bool withList = shape != 2;
		const bool withInput = shape != 3;

		if (cycleEnd > 0 && transport.playing () && transport.context ().projectTimeMusic >= cycleEnd)
		{
			transport.locateMusic (cycleStart);
			unsettled = true;
		}
		// An incomplete snapshot now and then.
		ProcessContext context = transport.context ();
		if (flags & 0x10)
			context.state &= ~static_cast<uint32> (ProcessContext::kTimeSigValid);
		if (flags & 0x20)
			context.state &= ~static_cast<uint32> (ProcessContext::kTempoValid);

		// The host's own events fall in the block; in order unless a step said otherwise.
		auto input = owned (new TestHost::EventList (hostEvents.size ()));
		if (hostEventsInOrder)
			std::stable_sort (hostEvents.begin (), hostEvents.end (),
			                  [] (const Event& a, const Event& b) { return a.sampleOffset < b.sampleOffset; });
		for (Event& e : hostEvents)
		{
			e.sampleOffset = std::min (e.sampleOffset, std::max (numSamples - 1, 0));
			input->addEvent (e);
		}
		// One list per room, as a host keeps its lists: a new one per block would cost more than
		// the block.
		if (!output || output->capacity () != listRoom)
			output = owned (new TestHost::EventList (listRoom));
		output->clear ();
		const size_t refusedBefore = output->refused ();

		// Where the host reaches the loop's end in this block, as the application set it.
		double loopEndAt = -1;
		if (withContext && transport.playing () && loopLength > 0 && loopLength < DBL_MAX && context.tempo > 0)
		{
			const double beatsToEnd = loopLength - std::fmod (context.projectTimeMusic, loopLength);
			const double samplesToEnd = beatsToEnd / (context.tempo / 60) * kRate;
			if (samplesToEnd <= numSamples)
				loopEndAt = samplesToEnd;
		}

		ProcessData data {};
		data.processMode = kRealtime;
		data.symbolicSampleSize = kSample32;
		data.numSamples = numSamples;
		data.inputEvents = withInput ? input.get () : nullptr;
		data.outputEvents = withList ? output.get () : nullptr;
		data.processContext = withContext ? &context : nullptr;
		data.inputParameterChanges = pendingBypass;
		// Whether a pair's note on must be heard depends on what sounds as the block starts.
		const bool quiet = quietForPairs ();
		processor->process (data);
		transport.advance (numSamples);
		if (pendingBypass)
			bypassed = pendingBypass == bypassOn.get ();
		pendingBypass = nullptr;
		startedWithoutContext.push_back (!withContext);
		// The module sees the play state in blocks with a context: a stop is one that follows
		// one that played.
		if (withContext)
		{
			if (transport.playing ())
				stoppedAt = -1;
			else if (stoppedAt < 0)
				stoppedAt = blocks;
		}

		const bool tookAll = withList && output->refused () == refusedBefore;
		work += static_cast<long> (output->events ().size ());
		if (tracing)
			std::fprintf (stderr, "block %ld: %d samples%s%s%s, %s at %g%s\n", blocks, numSamples,
			              withContext ? "" : ", no context", withList ? "" : ", no list", tookAll ? "" : ", refused some",
			              transport.playing () ? "playing" : "stopped", context.projectTimeMusic,
			              heard (output->events ()).c_str ());
		check (output->events (), withInput && withList ? input->events () : std::vector<Event> {}, numSamples,
		       tookAll, hostEventsInOrder, loopEndAt);
		// Nothing since the last block, and nothing in this one, may have ended a voice early; and
		// the block before walked the schedule as this one does, so that the cursor is on the
		// host's beat. What happens between blocks takes effect in the next with a context.
		const double beatsPerSample = context.tempo / 60 / kRate;
		const bool settled = withContext && tookAll && !(flags & 0x30) && transport.playing () && !unsettled && !bypassed &&
		                     context.tempo > 0 && context.projectTimeMusic >= 0 &&
		                     numSamples * beatsPerSample < loopOf (loopLength);
		if (withContext)
			unsettled = false;
		follow (output->events (), settled && previousSettled, quiet, context.projectTimeMusic, numSamples,
		        beatsPerSample);
		previousSettled = settled;
		if (stoppedAt >= 0 && withContext && tookAll && model.soundsSince (stoppedAt))
			fail ("stopped since block " + std::to_string (stoppedAt) + ", still sounding: " +
			      model.soundingSince (stoppedAt) + heard (output->events ()));
		hostEvents.clear ();
		hostEventsInOrder = true;
		++blocks;
	}

	static std::string heard (const std::vector<Event>& list)
	{
		std::string text = "\n  block heard:";
		for (const Event& e : list)
			text += " " + tessel::describe (e);
		return text;
	}

	void check (const std::vector<Event>& list, const std::vector<Event>& input, int32 numSamples, bool tookAll,
	            bool inputInOrder, double loopEndAt)
	{
		const auto where = [this] { return "block " + std::to_string (blocks) + ": "; };
		size_t started = 0;
		size_t startedAfterTheLoopEnd = 0;
		std::vector<Event> passed;
		for (const Event& e : list)
		{
			if (HostModel::isHosts (e))
			{
				passed.push_back (e);
				continue;
			}
			if (e.type != Event::kNoteOffEvent)
			{
				++started;
				if (loopEndAt >= 0 && e.sampleOffset >= loopEndAt)
					++startedAfterTheLoopEnd;
			}
			if (e.busIndex != 0 || e.sampleOffset < 0 || e.sampleOffset > std::max (numSamples - 1, 0))
				fail (where () + tessel::describe (e) + " lies outside the block's bus or samples" + heard (list));
			if ((e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent) &&
			    (e.noteOn.pitch < 0 || e.noteOn.pitch > 127))
				fail (where () + tessel::describe (e) + " is no MIDI pitch" + heard (list));
		}
		if (loopEndAt >= 0)
			countCrowding (started - startedAfterTheLoopEnd, startedAfterTheLoopEnd > 0
			                                                     ? BlockKind::BeforeTheLoopEndWithMoreAfter
			                                                     : BlockKind::BeforeTheLoopEnd);
		else
			countCrowding (started, transport.playing () ? BlockKind::Playing : BlockKind::Stopped);
		// While the host plays, the application starts nothing at once: what starts is the
		// schedule's, which a block places no more of than its room holds.
		if (transport.playing () && started > QuorvantaTesselProcessor::kMaxQueuedEvents)
			fail (where () + std::to_string (started) + " of the schedule's events in one block, more than its room" +
			      heard (list));
		if (tookAll)
		{
			bool same = passed.size () == input.size ();
			for (size_t i = 0; same && i < passed.size (); ++i)
				same = passed[i].busIndex == input[i].busIndex && passed[i].sampleOffset == input[i].sampleOffset &&
				       passed[i].type == input[i].type && passed[i].noteOn.noteId == input[i].noteOn.noteId;
			if (!same)
				fail (where () + "the host's own events did not pass through as they came" + heard (list));
		}

		const std::string fault = model.play (list, blocks, inputInOrder);
		if (!fault.empty ())
			fail (where () + fault + heard (list));
	}

	// The loop the processor plays: none for a length that is no positive number.
	static double loopOf (double length) { return length > 0 ? length : DBL_MAX; }

	// Nothing of the schedule's note offs can end a note that sounds, and the host has room for a
	// block's notes to start.
	bool quietForPairs () const
	{
		if (model.voiceCount () + QuorvantaTesselProcessor::kMaxQueuedEvents > QuorvantaTesselProcessor::kMaxActiveNotes)
			return false;
		for (size_t pitch = 0; pitch < endedBySchedule.size (); ++pitch)
			if (endedBySchedule[pitch] && model.voicesOf (static_cast<int> (pitch)) > 0)
				return false;
		return true;
	}

	// The beat at which a settled block that starts at hostBeat must start the pair's voice, or -1:
	// a pair among the first its block places, with no voice of its own sounding, whose note on
	// falls inside the block and before the loop's end, behind which nothing after it is placed.
	double dueOn (const Followed& f, bool quiet, double hostBeat, double blockEnd, double tolerance) const
	{
		if (!quiet || !f.followed || !f.placedFirst || f.voices > 0)
			return -1;
		const double loop = loopOf (loopLength);
		const double pass = loop < DBL_MAX ? std::floor (hostBeat / loop) * loop : 0;
		const double on = pass + f.on;
		return on >= hostBeat + tolerance && on <= blockEnd - tolerance && on < pass + loop ? on : -1;
	}

	void follow (const std::vector<Event>& list, bool settled, bool quiet, double hostBeat, int32 numSamples,
	             double beatsPerSample)
	{
		if (!settled)
			for (Followed& f : followed)
				f.tracking = false;
		// Truncation to samples puts an event up to a sample early.
		const double tolerance = 4 * beatsPerSample;
		const double blockEnd = hostBeat + numSamples * beatsPerSample;
		const double loop = loopOf (loopLength);
		const auto where = [this, hostBeat] {
			return "block " + std::to_string (blocks) + " from beat " + std::to_string (hostBeat) + ": ";
		};
		std::array<double, kFollowed> due;
		for (size_t i = 0; i < kFollowed; ++i)
			due[i] = settled ? dueOn (followed[i], quiet, hostBeat, blockEnd, tolerance) : -1;
		const std::array<double, kFollowed> expected = due;
		// A block that placed a room's worth of the schedule's events may leave a note off to the next.
		size_t own = 0;
		std::vector<Event> inTime;
		for (const Event& e : list)
		{
			if (HostModel::isHosts (e))
				continue;
			++own;
			if (e.busIndex == 0 && isFollowedPitch (e.noteOn.pitch) &&
			    (e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent))
				inTime.push_back (e);
		}
		const bool crowded = own >= QuorvantaTesselProcessor::kMaxQueuedEvents;
		std::stable_sort (inTime.begin (), inTime.end (),
		                  [] (const Event& a, const Event& b) { return a.sampleOffset < b.sampleOffset; });
		for (const Event& e : inTime)
		{
			const size_t which = static_cast<size_t> (e.noteOn.pitch - kFirstFollowed);
			Followed& f = followed[which];
			const double beat = hostBeat + e.sampleOffset * beatsPerSample;
			if (e.type == Event::kNoteOnEvent)
			{
				if (due[which] >= 0 && std::fabs (beat - due[which]) <= tolerance)
				{
					due[which] = -1;
					if (tracing)
						std::fprintf (stderr, "the pair on %d heard where due, in a block of %zu of the module's events\n",
						              e.noteOn.pitch, own);
				}
				// A voice that started alone is the one the next note off of its pitch ends.
				if (settled && f.followed && f.voices == 0)
				{
					const double pass = loop < DBL_MAX ? std::floor ((beat + 1.5 * beatsPerSample) / loop) * loop : 0;
					f.tracking = true;
					f.endBeat = pass + f.off;
					countFollowing (Following::Started);
					if (tracing)
						std::fprintf (stderr, "following %d, its note off at beat %g\n", e.noteOn.pitch, f.endBeat);
				}
				++f.voices;
				continue;
			}
			f.voices = std::max (f.voices - 1, 0);
			if (f.tracking && beat < f.endBeat - tolerance)
				fail (where () + tessel::describe (e) + " at beat " + std::to_string (beat) +
				      " ends its voice before its note off at beat " + std::to_string (f.endBeat) + heard (list));
			const bool leftToThisBlock = e.sampleOffset == 0 && previousCrowded && f.endBeat < hostBeat + tolerance;
			if (f.tracking && beat > f.endBeat + tolerance && !leftToThisBlock)
				fail (where () + tessel::describe (e) + " at beat " + std::to_string (beat) +
				      " ends its voice after its note off at beat " + std::to_string (f.endBeat) + heard (list));
			if (f.tracking)
			{
				countFollowing (Following::Ended);
				if (tracing)
					std::fprintf (stderr, "followed %d to its end at beat %g\n", e.noteOn.pitch, beat);
			}
			f.tracking = false;
		}
		for (size_t i = 0; i < kFollowed; ++i)
		{
			const Followed& f = followed[i];
			const std::string pitch = std::to_string (kFirstFollowed + static_cast<int32> (i));
			if (due[i] >= 0)
				fail (where () + "the pair on " + pitch + ", among the first events the block places, not heard at beat " +
				      std::to_string (due[i]) + heard (list));
			if (expected[i] >= 0)
				countFollowing (crowded ? Following::ExpectedInACrowd : Following::Expected);
			if (f.tracking && (hostBeat > f.endBeat + tolerance || (blockEnd > f.endBeat + tolerance && !crowded)))
				fail (where () + pitch + " still sounds, its note off at beat " + std::to_string (f.endBeat) + heard (list));
		}
		previousCrowded = crowded;
	}

	void finish ()
	{
		// With no release of its own, the application ends what it believes it played at once.
		for (const auto& [note, count] : believed)
			for (int i = 0; i < count; ++i)
			{
				Quorvanta::Event off;
				off.type = Quorvanta::MidiEventType::NoteOff;
				off.beatPosition = -1.0;
				off.note = note;
				link ().onReceiveEvent (off);
			}
		believed.clear ();
		// A playing host goes on starting the schedule's notes: it stops, which ends them.
		transport.setPlaying (false);
		listRoom = kWholeList;
		for (int i = 0; i < 3; ++i)
			block (512, 0);
		const std::string sounding =
		    contextless ? model.soundingWhere ([this] (long b) { return startedWithoutContext[static_cast<size_t> (b)]; })
		                : model.sounding ();
		if (!sounding.empty ())
			fail ("the application has ended what it played at once, still sounding: " + sounding);

		link ().onServerStatusChange (ServerStatus::Disconnected);
		for (int i = 0; i < 2; ++i)
			block (512, 0);
		if (!model.sounding ().empty ())
			fail ("the application has gone, still sounding: " + model.sounding ());
	}

	IPtr<QuorvantaTesselProcessor> processor;
	TestHost::Transport transport {kRate, 120.0};
	IPtr<TestHost::ParameterChanges> bypassOn = owned (new TestHost::ParameterChanges);
	IPtr<TestHost::ParameterChanges> bypassOff = owned (new TestHost::ParameterChanges);
	IParameterChanges* pendingBypass = nullptr;
	// Bypass as the last block left it: the schedule plays nothing meanwhile.
	bool bypassed = false;
	size_t listRoom = kWholeList;
	IPtr<TestHost::EventList> output;
	std::vector<Event> hostEvents;
	bool hostEventsInOrder = true;
	// What the application last sent as its loop length.
	double loopLength = 0;
	double cycleStart = 0;
	double cycleEnd = 0;

	HostModel model;
	// Whether each block so far came without a context.
	std::vector<bool> startedWithoutContext;
	bool contextless = false;
	std::array<Followed, kFollowed> followed;
	// Something since the last block with a context may end a followed voice early or move the
	// cursor.
	bool unsettled = false;
	bool previousSettled = false;
	// The last block placed a room's worth of the schedule's events.
	bool previousCrowded = false;
	// Pitches the schedule's note offs have used since the application's last release.
	std::bitset<128> endedBySchedule;
	// The block in which the module saw the host stop; -1 while it plays. It starts stopped.
	long stoppedAt = 0;
	long blocks = 0;
	long work = 0;
	// The innermost repeat running, and which of its repetitions this is.
	long repeats = 0;
	long repetition = 0;
	// What the schedule may hold: what the application scheduled since it last cleared.
	long scheduled = 0;
	std::map<int32, int> believed;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	Script script (data, size);
	Run run;
	run.play (script);
	return 0;
}
