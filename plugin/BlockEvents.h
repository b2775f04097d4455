// The events one block hands the host: those an earlier block kept for it, the application's
// events played at once, then the block's own, handed over in time order so that the list never
// goes back in time. The schedule and the application each have room of their own, allocated
// once: the application's events never take the schedule's room, and nothing here allocates
// once constructed. Audio thread, but for construction.
#pragma once

#include "plugin/ActiveNotes.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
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

	/** What the hand-over does with an event of this type. */
	static Kind kindOf (const Steinberg::Vst::Event& event)
	{
		switch (event.type)
		{
			case Steinberg::Vst::Event::kNoteOnEvent:
				return Kind::NoteOn;
			case Steinberg::Vst::Event::kNoteOffEvent:
				return Kind::NoteOff;
			default:
				return Kind::Once;
		}
	}

	/** Room for `scheduled` entries of the schedule's, one more for a release only, and `atOnce`
	    of the application's. */
	BlockEvents (std::size_t scheduled, std::size_t atOnce)
	: scheduledRoom (scheduled),
	  atOnceRoom (atOnce),
	  entries (scheduled + 1 + atOnce),
	  order (entries.size ()),
	  scratch (entries.size ())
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
	    A block's entries mostly come in order already; otherwise a radix sort, stable, over the
	    bytes in which the block's offsets differ: two passes for any block of up to 65,536
	    samples, without a comparison to mispredict. */
	void sortByTime ()
	{
		bool inOrder = true;
		std::uint64_t differing = 0;
		for (std::size_t i = 0; i < count; ++i)
		{
			order[i] = keyOf (i);
			if (i > 0 && order[i] < order[i - 1])
				inOrder = false;
			differing |= order[i] ^ order[0];
		}
		if (inOrder)
			return;
		for (int shift = 32; shift < 64; shift += 8)
		{
			if (((differing >> shift) & 0xFF) == 0)
				continue;
			std::array<std::size_t, 256> starts {};
			for (std::size_t i = 0; i < count; ++i)
				++starts[(order[i] >> shift) & 0xFF];
			std::size_t start = 0;
			for (std::size_t& s : starts)
				start += std::exchange (s, start);
			for (std::size_t i = 0; i < count; ++i)
				scratch[starts[(order[i] >> shift) & 0xFF]++] = order[i];
			order.swap (scratch);
		}
	}
	/** The i-th entry in the order sortByTime made. */
	const Entry& inTimeOrder (std::size_t i) const { return entries[static_cast<std::uint32_t> (order[i])]; }

private:
	// The offset, made unsigned in its order, above the place in the queue.
	std::uint64_t keyOf (std::size_t i) const
	{
		const auto offset = static_cast<std::uint32_t> (entries[i].event.sampleOffset) ^ 0x80000000u;
		return static_cast<std::uint64_t> (offset) << 32 | i;
	}

	std::size_t scheduledRoom;
	std::size_t atOnceRoom;
	std::vector<Entry> entries;
	std::vector<std::uint64_t> order;
	std::vector<std::uint64_t> scratch;
	std::size_t count = 0;
	std::size_t scheduledCount = 0;
	std::size_t atOnceCount = 0;
};

} // namespace Quorvanta
