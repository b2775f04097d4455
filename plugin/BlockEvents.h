// The events one block hands the host: those an earlier block kept for it, the releases, the
// application's events played at once, then the block's own, handed over in time order so that
// the list never goes back in time. Each source has a room of its own, allocated once and checked
// where an entry is stored: no source takes another's room, and nothing here allocates once
// constructed. Audio thread, but for construction.
#pragma once

#include "plugin/ActiveNotes.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <algorithm>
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
		NoteOff,   // ends the oldest sounding notes of its pitch and source, `count` of them;
		           // offered until taken
		ReleaseAll // a note off for every sounding note, at the event's sample offset
	};
	// Where an entry comes from; each has a room of its own.
	enum class Room : std::uint8_t
	{
		Kept,      // what an earlier block could not hand over
		Release,   // releases of all notes
		AtOnce,    // the application's events played at once
		Scheduled, // the schedule's note ons and controller changes
		NoteOffs,  // the schedule's note offs
		Gathered,  // the schedule's note offs past their room, one per pitch and part of the block
		kCount
	};
	using Rooms = std::array<std::size_t, static_cast<std::size_t> (Room::kCount)>;

	struct Entry
	{
		Steinberg::Vst::Event event;
		std::uint32_t count; // note offs: how many notes they end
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
	/** One event, for one note where it is a note off. */
	static Entry entryOf (const Steinberg::Vst::Event& event, NoteSource source)
	{
		return {event, 1, kindOf (event), source};
	}

	/** Allocates as many places as the rooms hold together, so that entries within their rooms
	    never allocate. */
	explicit BlockEvents (const Rooms& rooms)
	: rooms (rooms), order (placesIn (rooms)), scratch (order.size ())
	{
		// Written once here, so that the audio thread never takes a page fault on them.
		entries.resize (order.size ());
		entries.clear ();
	}

	/** False, and nothing queued, when the room has no place left. */
	bool push (const Entry& entry, Room room)
	{
		std::size_t& used = placesUsed[static_cast<std::size_t> (room)];
		if (used >= rooms[static_cast<std::size_t> (room)])
			return false;
		++used;
		entries.push_back (entry);
		++count;
		return true;
	}
	bool hasRoom (Room room) const
	{
		return placesUsed[static_cast<std::size_t> (room)] < rooms[static_cast<std::size_t> (room)];
	}

	std::size_t size () const { return count; }
	void clear ()
	{
		entries.clear ();
		count = 0;
		placesUsed = {};
	}

	/** Orders the entries by sample offset, those at one offset in the order they were queued.
	    A block's entries mostly come in order already; otherwise a radix sort, stable, over the
	    bytes in which the block's offsets differ: two passes for any block of up to 65,536
	    samples, without a comparison to mispredict. */
	void sortByTime ()
	{
		if (count > 1)
			sortAtLeastTwo ();
	}
	/** The i-th entry in the order sortByTime made. */
	const Entry& inTimeOrder (std::size_t i) const
	{
		return count < 2 ? entries[i] : entries[static_cast<std::uint32_t> (order[i])];
	}

private:
	void sortAtLeastTwo ()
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

	static std::size_t placesIn (const Rooms& rooms)
	{
		std::size_t places = 0;
		for (std::size_t room : rooms)
			places += room;
		return places;
	}

	// The offset, made unsigned in its order, above the place in the queue.
	std::uint64_t keyOf (std::size_t i) const
	{
		const auto offset = static_cast<std::uint32_t> (entries[i].event.sampleOffset) ^ 0x80000000u;
		return static_cast<std::uint64_t> (offset) << 32 | i;
	}

	Rooms rooms;
	Rooms placesUsed {};
	std::vector<Entry> entries;
	std::size_t count = 0; // entries.size (), without a division by an entry's size
	std::vector<std::uint64_t> order;
	std::vector<std::uint64_t> scratch;
};

/** Note offs counted per pitch and source rather than queued one by one, for where a list has no
    place for each: one entry per pitch and source carries them all. */
class NoteOffCounts
{
public:
	static constexpr std::size_t kPitches = 128;
	/** A count for each pitch of each source. */
	static constexpr std::size_t kGroups = kPitches * 2;

	/** Adds n note offs, to at most `most` for the pitch and source; false when that left some out. */
	bool add (std::int32_t pitch, NoteSource source, std::uint32_t n, std::uint32_t most)
	{
		std::uint32_t& c = counts[key (pitch, source)];
		const std::uint64_t wanted = static_cast<std::uint64_t> (c) + n;
		c = static_cast<std::uint32_t> (std::min<std::uint64_t> (wanted, most));
		any = any || c > 0;
		return wanted <= most;
	}
	/** Leaves at most `most` note offs for the pitch and source. */
	void capAt (std::int32_t pitch, NoteSource source, std::uint32_t most)
	{
		std::uint32_t& c = counts[key (pitch, source)];
		c = std::min (c, most);
	}
	bool empty () const { return !any; }
	void clear ()
	{
		if (any)
			counts = {};
		any = false;
	}

	/** Calls place (pitch, source, n) for each pitch and source with note offs, and forgets those
	    it placed; place answers false where it had no room, and those stay. */
	template <typename Place>
	void take (Place&& place)
	{
		if (!any)
			return;
		any = false;
		for (std::size_t k = 0; k < counts.size (); ++k)
		{
			if (counts[k] == 0)
				continue;
			const auto pitch = static_cast<std::int32_t> (k % kPitches);
			const NoteSource source = k >= kPitches ? NoteSource::AtOnce : NoteSource::Scheduled;
			if (place (pitch, source, counts[k]))
				counts[k] = 0;
			else
				any = true;
		}
	}

private:
	// The caller's pitch is a MIDI pitch: it sounds, or passed the link's range check.
	static std::size_t key (std::int32_t pitch, NoteSource source)
	{
		return static_cast<std::size_t> (pitch) % kPitches + (source == NoteSource::AtOnce ? kPitches : 0);
	}

	std::array<std::uint32_t, kGroups> counts {};
	bool any = false;
};

} // namespace Quorvanta
