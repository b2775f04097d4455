#include "plugin/HandOver.h"

#include "plugin/MakeVstEvent.h"

#include <algorithm>
#include <utility>

namespace Quorvanta {

using Steinberg::int16;
using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::uint32;
using VstEvent = Steinberg::Vst::Event;
using Steinberg::Vst::IEventList;
using Steinberg::Vst::makeReleaseNoteOff;
using Room = BlockEvents::Room;
using Kind = BlockEvents::Kind;

HandOver::HandOver ()
{
	gatheredAt.fill (kNoneGathered);
}

void HandOver::reserve ()
{
	activeNotes.reserve (kMaxActiveNotes);
}

//------------------------------------------------------------------------
// Server thread.

bool HandOver::playAtOnce (const VstEvent& event)
{
	std::lock_guard<std::mutex> lock (eventQueueMutex);
	if (lateNoteOffs.empty () && eventsAtOnce.push (event))
		return true;
	// A full queue never keeps a note on whose note off it drops: the note off waits behind the
	// queue, counted by its pitch, up to as many as there can be notes to end.
	constexpr auto kMostToEnd = static_cast<uint32> (kMaxActiveNotes + kMaxEventsAtOnce);
	return event.type == VstEvent::kNoteOffEvent &&
	       lateNoteOffs.add (event.noteOff.pitch, NoteSource::AtOnce, 1, kMostToEnd);
}

void HandOver::requestRelease ()
{
	std::lock_guard<std::mutex> lock (eventQueueMutex);
	// In its place in the link's order: it ends what sounds or waits now, and nothing sent later.
	releaseAllPending = true;
	releaseAfter = eventsAtOnce.size ();
	// Those came before it, and it ends whatever they would.
	lateNoteOffs.clear ();
}

//------------------------------------------------------------------------
// Audio thread.

void HandOver::release (int32 sampleOffset)
{
	// What was gathered before it ends nothing after it.
	placeGatheredNoteOffs ();
	// One entry, whatever sounds: the hand-over ends the notes the host has by then. Each source of
	// a release has its place; should none be left, the next block starts with the release.
	const BlockEvents::Entry entry {makeReleaseNoteOff (0, sampleOffset), 1, Kind::ReleaseAll, NoteSource::Scheduled};
	if (!eventQueue.push (entry, Room::Release))
		releaseUnplaced = true;
}

bool HandOver::takeEventsPlayedAtOnce (AtOnce what)
{
	bool released = false;
	// Held for copies only: the server thread holds it for one append.
	std::lock_guard<std::mutex> lock (eventQueueMutex);
	if (eventsAtOnce.empty () && !releaseAllPending && lateNoteOffs.empty ())
		return false;
	for (;;)
	{
		// A release needs no context: it ends what sounds, and what came after it follows it.
		if (releaseAllPending && releaseAfter == 0)
		{
			release (0);
			releaseAllPending = false;
			released = true;
		}
		if (eventsAtOnce.empty ())
			break;
		const VstEvent event = eventsAtOnce.front ();
		// A note off starts nothing: it may still end a note played at once.
		const bool keep = event.type == VstEvent::kNoteOffEvent || what == AtOnce::StartAndEnd;
		// What finds no place in this block waits in the queue for the next.
		if (keep && !eventQueue.push (BlockEvents::entryOf (event, NoteSource::AtOnce), Room::AtOnce))
			return released;
		eventsAtOnce.pop ();
		if (releaseAllPending)
			--releaseAfter;
	}
	// The note offs that found the queue full came after everything that was in it.
	lateNoteOffs.take ([this] (int32 pitch, NoteSource source, uint32 n) {
		return eventQueue.push ({makeReleaseNoteOff (pitch, 0), n, Kind::NoteOff, source}, Room::AtOnce);
	});
	return released;
}

void HandOver::schedule (const Event& event, int32 sampleOffset)
{
	const auto vstEvent = Steinberg::Vst::makeVstEvent (event, sampleOffset);
	if (!vstEvent)
		return;
	// The note list changes in the hand-over, when the host has taken or refused the event.
	const auto entry = BlockEvents::entryOf (*vstEvent, NoteSource::Scheduled);
	// Note offs have a room of their own: what starts never takes the place of what ends, nor
	// the other way round. Whether a note off has a note to end is known only in the hand-over.
	if (entry.kind != Kind::NoteOff)
	{
		if (!eventQueue.push (entry, Room::Scheduled))
			++droppedInBlock;
		return;
	}
	if (eventQueue.push (entry, Room::NoteOffs))
		return;
	// Past the room, at the latest offset of its pitch's: late rather than never, so that no
	// note it ends keeps sounding.
	const int16 pitch = vstEvent->noteOff.pitch;
	int32& latest = gatheredAt[static_cast<std::size_t> (pitch) % gatheredAt.size ()];
	latest = std::max (latest, sampleOffset);
	gatheredNoteOffs.add (pitch, NoteSource::Scheduled, 1, std::numeric_limits<uint32>::max ());
}

void HandOver::placeGatheredNoteOffs ()
{
	// What finds no place here ends its notes at the next block's start.
	gatheredNoteOffs.take ([this] (int32 pitch, NoteSource source, uint32 n) {
		int32& latest = gatheredAt[static_cast<std::size_t> (pitch)];
		if (!eventQueue.push ({makeReleaseNoteOff (pitch, latest), n, Kind::NoteOff, source}, Room::Gathered))
			return false;
		latest = kNoneGathered;
		return true;
	});
}

namespace {

// The host's own events, passed to its output list unchanged, bus index included, in their order,
// each ahead of the module's events that fall later in the block. An event the host cannot hand
// over or take back is skipped.
class PassThrough
{
public:
	PassThrough (IEventList* input, IEventList* output)
	: input (output ? input : nullptr), output (output), count (this->input ? this->input->getEventCount () : 0)
	{
	}

	/** Passes on the events up to and including the sample offset. */
	void upTo (int32 sampleOffset)
	{
		for (;;)
		{
			if (!pending)
			{
				if (next >= count)
					return;
				pending = input->getEvent (next++, event) == kResultOk;
				continue;
			}
			if (event.sampleOffset > sampleOffset)
				return;
			output->addEvent (event);
			pending = false;
		}
	}
	void rest () { upTo (std::numeric_limits<int32>::max ()); }

private:
	IEventList* input;
	IEventList* output;
	int32 count;
	int32 next = 0;
	VstEvent event {};
	bool pending = false;
};

} // namespace

std::uint64_t HandOver::deliver (IEventList* inputEvents, IEventList* outputEvents)
{
	// The last part of the block's schedule gathered these.
	placeGatheredNoteOffs ();
	PassThrough thru (inputEvents, outputEvents);
	// The host's list takes the event by reference: each offer hands it a fresh copy, so that
	// nothing a host may have changed is offered again.
	auto offer = [outputEvents] (VstEvent& event) { return outputEvents && outputEvents->addEvent (event) == kResultOk; };
	// Counted once a block: a crowded block drops thousands.
	std::uint64_t dropped = std::exchange (droppedInBlock, 0);
	// A release the host has not wholly taken ends, in a later block, every note that sounds
	// now; what follows it in this block must not start before that or end a note twice.
	bool hostRefusedRelease = false;

	eventQueue.sortByTime ();
	for (std::size_t i = 0; i < eventQueue.size (); ++i)
	{
		const BlockEvents::Entry& entry = eventQueue.inTimeOrder (i);
		thru.upTo (entry.event.sampleOffset);
		VstEvent event;
		switch (entry.kind)
		{
			case Kind::Once:
				event = entry.event;
				if (!offer (event))
					++dropped;
				break;
			case Kind::NoteOn:
				// Offered only when it can be ended later; refused, it never sounded.
				event = entry.event;
				if (!hostRefusedRelease && !activeNotes.full () && offer (event))
					activeNotes.add (entry.event.noteOn.pitch, entry.source);
				else
					++dropped;
				break;
			case Kind::NoteOff:
			{
				// A note the host never received, or one of the other source, is not ended here.
				if (hostRefusedRelease)
					break;
				const int16 pitch = entry.event.noteOff.pitch;
				uint32 left = entry.count;
				for (; left > 0 && activeNotes.sounds (pitch, entry.source); --left)
				{
					event = entry.event;
					if (!offer (event))
						break;
					activeNotes.removeOldestOf (pitch, entry.source);
					// A note off kept earlier in the block may now find fewer notes to end.
					if (!keptNoteOffs.empty ())
						keptNoteOffs.capAt (pitch, entry.source, activeNotes.countOf (pitch, entry.source));
				}
				// What is kept is bounded by the notes that sound, not by what the host refused.
				if (left > 0)
					keptNoteOffs.add (pitch, entry.source, left, activeNotes.countOf (pitch, entry.source));
				break;
			}
			case Kind::ReleaseAll:
			{
				if (hostRefusedRelease)
					break;
				while (!activeNotes.empty ())
				{
					event = entry.event;
					event.noteOff.pitch = static_cast<int16> (activeNotes.oldestPitch ());
					if (!offer (event))
						break;
					activeNotes.removeOldest ();
				}
				hostRefusedRelease = !activeNotes.empty ();
				// Taken whole, it ended every note that a note off kept so far was for.
				if (!hostRefusedRelease)
					keptNoteOffs.clear ();
				break;
			}
		}
	}
	thru.rest ();
	eventQueue.clear ();
	const bool releaseOwed = std::exchange (releaseUnplaced, false) || hostRefusedRelease;
	// Most blocks keep nothing, and pay no call for it.
	if (releaseOwed || !keptNoteOffs.empty () || !gatheredNoteOffs.empty ())
		keepForNextBlock (releaseOwed);
	return dropped;
}

void HandOver::keepForNextBlock (bool releaseOwed)
{
	// Gathered note offs that found no place end as many notes of their pitch as sound.
	gatheredNoteOffs.take ([this] (int32 pitch, NoteSource source, uint32 n) {
		keptNoteOffs.add (pitch, source, n, activeNotes.countOf (pitch, source));
		return true;
	});
	if (releaseOwed)
	{
		// It ends every note the kept note offs would.
		keptNoteOffs.clear ();
		releaseUnplaced =
		    !eventQueue.push ({makeReleaseNoteOff (0, 0), 1, Kind::ReleaseAll, NoteSource::Scheduled}, Room::Kept);
		return;
	}
	keptNoteOffs.take ([this] (int32 pitch, NoteSource source, uint32 n) {
		return eventQueue.push ({makeReleaseNoteOff (pitch, 0), n, Kind::NoteOff, source}, Room::Kept);
	});
}

} // namespace Quorvanta
