// The events one block hands the host: those an earlier block kept for it, the application's
// events played at once, then the block's own, handed over in time order so that the list never
// goes back in time. The schedule and the application each have room of their own, allocated
// once: the application's events never take the schedule's room, and nothing here allocates
// once constructed. Audio thread, but for construction.
#pragma once

#include "plugin/ActiveNotes.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvanta {

class BlockEvents
{
public:
	// What a queued event is, which decides what the hand-over does when the host takes it or not.
	enum class Kind : std::uint8_t
	{
		Once,      // a controller change: offered once
		NoteOn,    // sounds once the host takes it
		NoteOff,   // ends the oldest sounding note of its pitch and source; offered until taken
		ReleaseAll // a note off for every sounding note, at the event's sample offset
	};
	struct Entry
	{
		Steinberg::Vst::Event event;
		Kind kind;
		NoteSource source; // a release counts as the schedule's
	};

	/** Room for `scheduled` entries of the schedule's, one more for a release only, and `atOnce`
	    of the application's. */
	BlockEvents (std::size_t scheduled, std::size_t atOnce)
	: scheduledRoom (scheduled), atOnceRoom (atOnce), entries (scheduled + 1 + atOnce), order (entries.size ())
	{
	}

	/** False, and nothing queued, when the entry's source has no room left. Only a release takes
	    the schedule's last slot: a release that finds even that taken follows one that did, with
	    nothing of the schedule's queued since, and that one ends every note this one would. */
	bool push (const Entry& entry)
	{
		if (entry.source == NoteSource::AtOnce)
		{
			if (atOnceCount == atOnceRoom)
				return false;
			++atOnceCount;
		}
		else
		{
			if (scheduledCount == scheduledRoom + (entry.kind == Kind::ReleaseAll ? 1 : 0))
				return false;
			++scheduledCount;
		}
		entries[count++] = entry;
		return true;
	}
	bool hasRoomAtOnce () const { return atOnceCount < atOnceRoom; }

	std::size_t size () const { return count; }
	void clear () { count = scheduledCount = atOnceCount = 0; }

	/** Orders the entries by sample offset, those at one offset in the order they were queued.
	    In place, without a buffer: a block's entries mostly come in order already. */
	void sortByTime ()
	{
		bool inOrder = true;
		for (std::size_t i = 0; i < count; ++i)
		{
			order[i] = static_cast<std::uint32_t> (i);
			if (i > 0 && offsetOf (i) < offsetOf (i - 1))
				inOrder = false;
		}
		if (!inOrder)
			std::sort (order.begin (), order.begin () + static_cast<std::ptrdiff_t> (count),
			           [this] (std::uint32_t a, std::uint32_t b) {
				           return offsetOf (a) != offsetOf (b) ? offsetOf (a) < offsetOf (b) : a < b;
			           });
	}
	/** The i-th entry in the order sortByTime made. */
	const Entry& inTimeOrder (std::size_t i) const { return entries[order[i]]; }

private:
	Steinberg::int32 offsetOf (std::size_t i) const { return entries[i].event.sampleOffset; }

	std::size_t scheduledRoom;
	std::size_t atOnceRoom;
	std::vector<Entry> entries;
	std::vector<std::uint32_t> order;
	std::size_t count = 0;
	std::size_t scheduledCount = 0;
	std::size_t atOnceCount = 0;
};

} // namespace Quorvanta
