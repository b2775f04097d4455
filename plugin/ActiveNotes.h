// The notes the host has received and not yet ended, in the order they started; a pitch may sound
// more than once. Each note keeps its source, the schedule or the application at once, whose note
// offs end only notes of that source. Every operation takes constant time, but for a release,
// which takes time in what it ends: the notes sit in a pool of nodes allocated once, linked in
// start order and, per pitch and source, oldest first. Audio thread, but for reserve.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvanta {

enum class NoteSource : std::uint8_t
{
	Scheduled,
	AtOnce
};

class ActiveNotes
{
public:
	/** Room for capacity notes, so that add never allocates. Before processing starts; only the
	    first call allocates, so that calling it again forgets no note. The pool is zeroed here,
	    so that the audio thread never takes a page fault on it either. */
	void reserve (std::size_t capacity)
	{
		if (!nodes.empty ())
			return;
		nodes.resize (std::min<std::size_t> (capacity, kNone));
	}

	std::size_t size () const { return count; }
	bool empty () const { return count == 0; }
	bool full () const { return count >= nodes.size (); }
	bool sounds (std::int32_t pitch, NoteSource source) const
	{
		return isPitch (pitch) && byPitch[index (pitch, source)].oldest != kNone;
	}
	/** How many notes of this pitch and source sound. */
	std::uint32_t countOf (std::int32_t pitch, NoteSource source) const
	{
		return isPitch (pitch) ? byPitch[index (pitch, source)].size : 0;
	}

	/** False, and nothing added, when the list is full or the number is not a MIDI pitch. */
	bool add (std::int32_t pitch, NoteSource source)
	{
		if (full () || !isPitch (pitch))
			return false;
		// A node ended earlier, else the first never used: all below `fresh` sound or are free.
		std::uint32_t n = free;
		if (n != kNone)
			free = nodes[n].next;
		else
			n = fresh++;
		nodes[n] = Node {index (pitch, source), newest, kNone, kNone};
		if (newest != kNone)
			nodes[newest].next = n;
		else
			oldest = n;
		newest = n;
		Fifo& fifo = byPitch[index (pitch, source)];
		if (fifo.newest != kNone)
			nodes[fifo.newest].nextOfPitch = n;
		else
			fifo.oldest = n;
		fifo.newest = n;
		++fifo.size;
		++count;
		return true;
	}

	/** Ends the oldest note of this pitch and source, if one sounds. */
	void removeOldestOf (std::int32_t pitch, NoteSource source)
	{
		if (sounds (pitch, source))
			unlink (byPitch[index (pitch, source)].oldest);
	}

	/** The pitch of the note that started first; the list must not be empty. */
	std::int32_t oldestPitch () const { return static_cast<std::int32_t> (nodes[oldest].key & 127); }

	/** Ends the note that started first, if any. */
	void removeOldest ()
	{
		if (oldest != kNone)
			unlink (oldest);
	}

private:
	static constexpr std::uint32_t kNone = 0xFFFFFFFF;

	struct Node
	{
		std::uint32_t key; // index (pitch, source): a node stays 16 bytes
		std::uint32_t previous;
		std::uint32_t next; // in start order, or in the free list
		std::uint32_t nextOfPitch;
	};
	struct Fifo
	{
		std::uint32_t oldest = kNone;
		std::uint32_t newest = kNone;
		std::uint32_t size = 0;
	};

	static bool isPitch (std::int32_t pitch) { return pitch >= 0 && pitch < 128; }
	static std::uint32_t index (std::int32_t pitch, NoteSource source)
	{
		return static_cast<std::uint32_t> (pitch) | (source == NoteSource::AtOnce ? 128u : 0u);
	}

	// n must be the oldest note of its pitch and source, the head of that list.
	void unlink (std::uint32_t n)
	{
		Node& node = nodes[n];
		Fifo& fifo = byPitch[node.key];
		fifo.oldest = node.nextOfPitch;
		if (fifo.oldest == kNone)
			fifo.newest = kNone;
		--fifo.size;
		if (node.previous != kNone)
			nodes[node.previous].next = node.next;
		else
			oldest = node.next;
		if (node.next != kNone)
			nodes[node.next].previous = node.previous;
		else
			newest = node.previous;
		node.next = free;
		free = n;
		--count;
	}

	std::vector<Node> nodes;
	std::array<Fifo, 256> byPitch {};
	std::uint32_t oldest = kNone;
	std::uint32_t newest = kNone;
	std::uint32_t free = kNone; // nodes ended and free again
	std::uint32_t fresh = 0;
	std::size_t count = 0;
};

} // namespace Quorvanta
