// The one conversion of an application event into a VST3 output event.
#pragma once

#include "link/Event.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <optional>

namespace Steinberg {
namespace Vst {

/** Bus 0, channel 0, velocity scaled by 1/127 (not clamped). Nothing for an unknown event type.
    Any thread; allocates nothing. */
std::optional<Event> makeVstEvent (const Quorvanta::Event& event, int32 sampleOffset);

/** The note off that releases a sounding note: velocity 0. */
Event makeReleaseNoteOff (int32 note, int32 sampleOffset);

} // namespace Vst
} // namespace Steinberg
