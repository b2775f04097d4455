// What one block hands the host, and what it keeps for the next: the application's events played
// at once, which the server thread queues for the next block's start, with its requests to release
// all notes in their place among them; the schedule's events due in the block; releases of all
// notes; and the host's own events, passed through among them. The list the host gets runs in
// time order, and every note the host received gets its note off. Each source has a room of its
// own, allocated once: nothing here allocates once reserved. Audio thread, but where marked.
#pragma once

#include "link/Event.h"
#include "plugin/ActiveNotes.h"
#include "plugin/BlockEvents.h"
#include "plugin/RingQueue.h"
#include "plugin/Schedule.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>

namespace Quorvanta {

class HandOver
{
public:
	/** The schedule's note ons and controller changes one block places, beyond which more are
	    dropped. */
	static constexpr std::size_t kMaxQueuedEvents = 4096;
	/** The schedule's note offs one block places, each at its own offset, where it ends a note
	    only if one of its pitch sounds. Past them, a pitch's note offs in each part of the block,
	    before and after the loop's end, go out as one at the latest of their offsets and end as
	    many notes of the pitch as sound there: a crowded block never leaves a note sounding. */
	static constexpr std::size_t kMaxQueuedNoteOffs = 4096;
	/** The application's events to be played at once, waiting for a block, and in one block. A
	    note off that finds the queue full is counted by its pitch, behind what waits. */
	static constexpr std::size_t kMaxEventsAtOnce = 4096;
	/** Notes the host has received and not yet ended, scheduled or played at once: room for every
	    scheduled note on to sound once before a release. A note on that finds no room is dropped. */
	static constexpr std::size_t kMaxActiveNotes = Schedule::kMaxEvents;
	/** Releases of all notes in one block: the host's (Bypass, a jump or a stop), and either the
	    application's or the loop end's, as a block that carries out the application's plays
	    nothing of the schedule. */
	static constexpr std::size_t kReleasesPerBlock = 2;
	/** A block's rooms. Kept: a note off for each pitch and source, or one release. At once: the
	    queue, then the note offs that found it full, counted per pitch. Gathered: a note off per
	    pitch on each side of the loop's end. */
	static constexpr BlockEvents::Rooms kRooms {NoteOffCounts::kGroups,
	                                            kReleasesPerBlock,
	                                            kMaxEventsAtOnce + NoteOffCounts::kPitches,
	                                            kMaxQueuedEvents,
	                                            kMaxQueuedNoteOffs,
	                                            2 * NoteOffCounts::kPitches};

	/** What the application's events played at once may do in a block: while the host plays or
	    is bypassed, they start nothing. */
	enum class AtOnce
	{
		StartAndEnd,
		EndOnly
	};

	HandOver ();

	/** Before processing starts, on any thread: room for every note that may sound, so that the
	    audio thread never allocates for one. */
	void reserve ();

	// Server thread.

	/** Queues one of the application's events to be played at the next block's start. False when
	    it was dropped: the queue was full and it is no note off. */
	bool playAtOnce (const Steinberg::Vst::Event& event);
	/** Asks for a release of all notes, in its place among the events played at once: it ends
	    what sounds or waits now, and nothing queued later. */
	void requestRelease ();

	// Audio thread: the steps of one block, in this order.

	/** Releases every note that sounds, at the sample offset: the host's at the block's start, the
	    loop end's where the host reaches it. */
	void release (Steinberg::int32 sampleOffset);
	/** Takes the events played at once that waited for this block, and carries out the
	    application's release among them; true when it did. */
	bool takeEventsPlayedAtOnce (AtOnce what);
	/** One of the schedule's events due in this block, at its sample offset. */
	void schedule (const Event& event, Steinberg::int32 sampleOffset);
	/** Hands the block's events to the host's output list, in time order among the host's own,
	    and keeps for the next block what must still end. Without a list nothing is handed over,
	    as if the host refused everything. Answers how many of the application's events were
	    dropped. */
	std::uint64_t deliver (Steinberg::Vst::IEventList* inputEvents, Steinberg::Vst::IEventList* outputEvents);

private:
	void placeGatheredNoteOffs ();
	void keepForNextBlock (bool releaseOwed);

	// Server thread to audio thread, guarded by eventQueueMutex: the application's events to be
	// played at once, and its requests to release all notes in their place among them. A block
	// takes them at its start, so they never come between the block's own events.
	std::mutex eventQueueMutex;
	RingQueue<Steinberg::Vst::Event> eventsAtOnce {kMaxEventsAtOnce};
	// Note offs that found the queue full, after everything in it; while there are any, what comes
	// later waits behind them or is dropped, so that the link's order holds.
	NoteOffCounts lateNoteOffs;
	bool releaseAllPending = false;
	// How many of the waiting events came before the release was asked for.
	std::size_t releaseAfter = 0;

	// Audio thread: this block's events.
	BlockEvents eventQueue {kRooms};
	// The schedule's note offs past their room in this part of the block, per pitch, and the
	// latest offset of each pitch's.
	static constexpr Steinberg::int32 kNoneGathered = std::numeric_limits<Steinberg::int32>::min ();
	NoteOffCounts gatheredNoteOffs;
	std::array<Steinberg::int32, NoteOffCounts::kPitches> gatheredAt;
	// What the next block starts with. Note offs the host did not take, and gathered ones that
	// found no place, at most one per sounding note; or a release, which ends them all: one the
	// host did not wholly take, or one that found no place.
	NoteOffCounts keptNoteOffs;
	bool releaseUnplaced = false;
	// The schedule's events this block found no place for. Beside the flags above, which every
	// block reads, rather than behind the notes' lists.
	std::uint64_t droppedInBlock = 0;
	// The notes whose note on the host took and whose note off it has not.
	ActiveNotes activeNotes;
};

} // namespace Quorvanta
