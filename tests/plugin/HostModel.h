// A host that plays each block's output list in time order, as hosts and synths commonly sort
// it, and keeps one voice per note on of the module's (bus 0), ended oldest first per pitch. The
// host's own events that it flags as played live pass through and are no voices of the module's.
#pragma once

#include "EventText.h"

#include "pluginterfaces/vst/ivstevents.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace tessel {

class HostModel
{
public:
	/** Plays one block's list, counted as block number `block`. Empty when the list is fine;
	    otherwise what is wrong with it. Its time order is checked; where the host's own input
	    came out of order, only that of the module's own events among themselves. */
	std::string play (const std::vector<Steinberg::Vst::Event>& list, long block, bool inputInOrder = true)
	{
		const Steinberg::Vst::Event* last = nullptr;
		for (const auto& e : list)
		{
			if (!inputInOrder && isHosts (e))
				continue;
			if (last && e.sampleOffset < last->sampleOffset)
				return "the list goes back in time: " + describe (*last) + " before " + describe (e);
			last = &e;
		}
		std::vector<Steinberg::Vst::Event> inTime (list);
		std::stable_sort (inTime.begin (), inTime.end (),
		                  [] (const auto& a, const auto& b) { return a.sampleOffset < b.sampleOffset; });
		for (const auto& e : inTime)
		{
			if (e.busIndex != 0 || isHosts (e))
				continue;
			if (e.type == Steinberg::Vst::Event::kNoteOnEvent)
				voices.at (static_cast<size_t> (e.noteOn.pitch)).push_back (block);
			else if (e.type == Steinberg::Vst::Event::kNoteOffEvent)
			{
				auto& started = voices.at (static_cast<size_t> (e.noteOff.pitch));
				if (started.empty ())
					return describe (e) + " for a pitch with no voice";
				started.pop_front ();
			}
		}
		return {};
	}

	/** The host's own events carry kIsLive; the module's never do. */
	static bool isHosts (const Steinberg::Vst::Event& e) { return (e.flags & Steinberg::Vst::Event::kIsLive) != 0; }

	/** Whether a voice that started before block `block` still sounds. */
	bool soundsSince (long block) const
	{
		// Each pitch's oldest voice is at its front.
		for (const auto& started : voices)
			if (!started.empty () && started.front () < block)
				return true;
		return false;
	}
	/** Voices that started before block `block` and still sound, as "72 (block 40) ...". */
	std::string soundingSince (long block) const
	{
		return soundingWhere ([block] (long started) { return started < block; });
	}
	/** Voices that still sound and whose starting block `which` accepts. */
	template <typename Which>
	std::string soundingWhere (Which&& which) const
	{
		std::string text;
		for (size_t pitch = 0; pitch < voices.size (); ++pitch)
			for (long started : voices[pitch])
				if (which (started))
					text += std::to_string (pitch) + " (block " + std::to_string (started) + ") ";
		return text;
	}
	std::string sounding () const { return soundingSince (kForever); }

	size_t voicesOf (int pitch) const { return voices.at (static_cast<size_t> (pitch)).size (); }
	size_t voiceCount () const
	{
		size_t n = 0;
		for (const auto& started : voices)
			n += started.size ();
		return n;
	}

private:
	static constexpr long kForever = std::numeric_limits<long>::max ();
	std::array<std::deque<long>, 128> voices;
};

} // namespace tessel
