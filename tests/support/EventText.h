// One VST3 event as the tests write it: "on60@0", "off60@3000", "cc7=100@0", with "/bus1" off the
// first bus and "/live" for an event the host flags as played live.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <string>

namespace tessel {

inline std::string describe (const Steinberg::Vst::Event& e)
{
	using Steinberg::Vst::Event;
	std::string text;
	switch (e.type)
	{
		case Event::kNoteOnEvent:
			text = "on" + std::to_string (e.noteOn.pitch);
			break;
		case Event::kNoteOffEvent:
			text = "off" + std::to_string (e.noteOff.pitch);
			break;
		case Event::kLegacyMIDICCOutEvent:
			text = "cc" + std::to_string (e.midiCCOut.controlNumber) + "=" + std::to_string (e.midiCCOut.value);
			break;
		default:
			text = "type" + std::to_string (e.type);
	}
	text += "@" + std::to_string (e.sampleOffset);
	if (e.busIndex != 0)
		text += "/bus" + std::to_string (e.busIndex);
	if (e.flags & Event::kIsLive)
		text += "/live";
	return text;
}

} // namespace tessel
