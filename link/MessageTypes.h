#pragma once

#include <cstdint>

namespace Quorvanta {

// Type byte of a body sent by the companion application.
enum class InboundMessageType : std::int8_t
{
    MidiEvent = 1,
    Title = 2,
    TransportInfoRequest = 3,
    GenerationStatusChange = 4,
    TrackIndexChange = 5,
    KeyChange = 6,
    ScaleChange = 7,
    DAWModeChange = 8,
    KeyEnabledChange = 9,
    ScaleEnabledChange = 10,
    TransportSyncRequest = 11,
    ClearEvents = 12,
    LoopLengthChange = 13
};

// Type byte of a body sent to the companion application; a numbering of its own.
enum class OutboundMessageType : std::int8_t
{
    Generate = 1,
    Tempo = 2,
    PlayingState = 3,
    Chord = 4,
    SkipNext = 5,
    SkipPrevious = 6,
    TransportInfoReply = 7,
    KeyOption = 8,
    ScaleOption = 9,
    TransportSyncReply = 10,
    EnableDAWMode = 11,
    PositionChange = 12
};

} // namespace Quorvanta
