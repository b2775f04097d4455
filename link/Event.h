#pragma once

#include <cstdint>

namespace Quorvanta {

enum class MidiEventType : std::int32_t
{
    NoteOn = 0,
    NoteOff = 1,
    ControlChange = 2
};

// One MIDI event from the companion application. Only the fields of its type are meaningful:
// note and velocity for notes, controller and value for a control change.
struct Event
{
    MidiEventType type = MidiEventType::NoteOn;
    // Quarter notes. Negative means "at once": note ons and control changes only while the host
    // is stopped.
    double beatPosition = 0.0;
    std::int32_t note = 0;
    std::int32_t velocity = 0;
    std::int32_t controller = 0;
    std::int32_t value = 0;
};

// The application's generation state, passed on unchanged whatever its value.
enum class GenerationStatus : std::int32_t
{
    Idle = 0,
    Generating = 1,
    ShowMessage = 2
};

} // namespace Quorvanta
