/*
 * Turns application events into VST3 output events. The conversion and the release note off both
 * start from the same blank event, so each goes out on bus 0 at the given sample offset with no
 * flags or musical position. Only the member of the event's union that matches its type is then
 * filled.
 */
#include "plugin/MakeVstEvent.h"

namespace Steinberg {
namespace Vst {

namespace {

Event blankEvent (int32 sampleOffset)
{
	// Value-initialised first, so union fields that no case sets stay zero.
	Event e {};
	e.busIndex = 0;
	e.sampleOffset = sampleOffset;
	e.ppqPosition = 0;
	e.flags = 0;
	return e;
}

float scaledVelocity (int32 velocity)
{
	// Multiplies by the reciprocal: 127 gives 1.0, 64 gives about 0.504.
	return static_cast<float> (velocity) * (1.f / 127.f);
}

} // namespace

std::optional<Event> makeVstEvent (const Quorvanta::Event& event, int32 sampleOffset)
{
	Event e = blankEvent (sampleOffset);
	switch (event.type)
	{
		case Quorvanta::MidiEventType::NoteOn:
			e.type = Event::kNoteOnEvent;
			e.noteOn.channel = 0;
			e.noteOn.pitch = static_cast<int16> (event.note);
			e.noteOn.tuning = 0.f;
			e.noteOn.velocity = scaledVelocity (event.velocity);
			e.noteOn.length = 0;
			// -1 means no note ID, as in the matching note off.
			e.noteOn.noteId = -1;
			return e;
		case Quorvanta::MidiEventType::NoteOff:
			e.type = Event::kNoteOffEvent;
			e.noteOff.channel = 0;
			e.noteOff.pitch = static_cast<int16> (event.note);
			e.noteOff.velocity = scaledVelocity (event.velocity);
			e.noteOff.noteId = -1;
			e.noteOff.tuning = 0.f;
			return e;
		case Quorvanta::MidiEventType::ControlChange:
			e.type = Event::kLegacyMIDICCOutEvent;
			e.midiCCOut.controlNumber = static_cast<uint8> (event.controller);
			e.midiCCOut.channel = 0;
			// Cast to int8: values 0 to 127 fit unchanged.
			e.midiCCOut.value = static_cast<int8> (event.value);
			e.midiCCOut.value2 = 0;
			return e;
	}
	// Reached only for a type the switch does not list.
	return std::nullopt;
}

Event makeReleaseNoteOff (int32 note, int32 sampleOffset)
{
	Event e = blankEvent (sampleOffset);
	e.type = Event::kNoteOffEvent;
	e.noteOff.channel = 0;
	e.noteOff.pitch = static_cast<int16> (note);
	e.noteOff.velocity = 0.f;
	e.noteOff.noteId = -1;
	e.noteOff.tuning = 0.f;
	return e;
}

} // namespace Vst
} // namespace Steinberg
