#pragma once

#include "link/TransportInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvanta {

// Bytes of a TransportInfo on the wire: tempo, numerator, denominator, project time, bar
// position, time in nanoseconds.
constexpr std::size_t kTransportInfoWireSize = 8 + 1 + 1 + 8 + 8 + 8;
static_assert(kTransportInfoWireSize == 34, "TransportInfo's wire form is 34 bytes");

// The largest outbound body: PlayingState's type byte, playing flag and snapshot.
constexpr std::size_t kMaxOutboundBodySize = 2 + kTransportInfoWireSize;

// One outbound message body, built without touching the heap so that the audio thread may
// build it.
struct OutboundBody
{
    std::array<char, kMaxOutboundBodySize> bytes{};
    std::size_t size = 0;

    const char* data() const { return bytes.data(); }
    std::vector<char> toVector() const { return std::vector<char>(bytes.begin(), bytes.begin() + size); }
};

// Writes the 34-byte wire form of the snapshot to out.
void writeTransportInfo(const TransportInfo& info, char* out);

// The 34-byte wire form of the snapshot.
std::vector<char> serializeTransportInfo(TransportInfo info);

// The bodies of the twelve outbound messages. Integers sent as one byte keep their low 8 bits.
OutboundBody encodeGenerate(int key, int scale);
OutboundBody encodeTempo(double tempo);
OutboundBody encodePlayingState(bool playing, const TransportInfo& info);
OutboundBody encodeChord(std::uint8_t rootNote, std::uint8_t keyNote, std::int16_t chordMask);
OutboundBody encodeSkipNext();
OutboundBody encodeSkipPrevious();
OutboundBody encodeTransportInfoReply(const TransportInfo& info);
OutboundBody encodeKeyOption(int value);
OutboundBody encodeScaleOption(int value);
OutboundBody encodeTransportSyncReply(const TransportInfo& info);
OutboundBody encodeEnableDAWMode();
OutboundBody encodePositionChange(const TransportInfo& info);

} // namespace Quorvanta
