// The notes that scheduled playback has started and not yet ended, in the order they started; a
// pitch may sound more than once. A count per MIDI pitch lets a note off for a pitch that is not
// sounding skip the search. Audio thread, but for reserve.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvanta {

class ActiveNotes
{
public:
	/** Room for capacity notes, so that add never allocates. Before processing starts. */
	void reserve (std::size_t capacity) { notes.reserve (capacity); }

	std::size_t size () const { return notes.size (); }
	std::int32_t operator[] (std::size_t i) const { return notes[i]; }

	void add (std::int32_t note)
	{
		notes.push_back (note);
		if (isPitch (note))
			++counts[static_cast<std::size_t> (note)];
	}

	/** Removes the oldest entry of this note, if it sounds. */
	void remove (std::int32_t note)
	{
		if (isPitch (note) && counts[static_cast<std::size_t> (note)] == 0)
			return;
		auto it = std::find (notes.begin (), notes.end (), note);
		if (it == notes.end ())
			return;
		notes.erase (it);
		if (isPitch (note))
			--counts[static_cast<std::size_t> (note)];
	}

	/** Removes the n oldest entries. */
	void removeOldest (std::size_t n)
	{
		n = std::min (n, notes.size ());
		for (std::size_t i = 0; i < n; ++i)
			if (isPitch (notes[i]))
				--counts[static_cast<std::size_t> (notes[i])];
		notes.erase (notes.begin (), notes.begin () + static_cast<std::ptrdiff_t> (n));
	}

private:
	static bool isPitch (std::int32_t note) { return note >= 0 && note < 128; }

	std::vector<std::int32_t> notes;
	std::array<std::uint32_t, 128> counts {};
};

} // namespace Quorvanta
