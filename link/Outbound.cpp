/*
 * Encodes outbound bodies into fixed-size OutboundBody arrays. BodyBuilder starts with the type
 * byte and appends single bytes, doubles and the 34-byte transport snapshot, each step advancing
 * size; only serializeTransportInfo allocates. Multi-byte numbers go least significant byte first,
 * except the chord mask.
 */
#include "link/Outbound.h"

#include "link/MessageTypes.h"

#include <cstring>
#include <limits>

namespace Quorvanta {

static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559,
              "doubles travel as 8-byte IEEE 754 values");

namespace {

void putLittleEndian64(std::uint64_t bits, char* out)
{
    // Byte i holds bits 8i to 8i+7, so the least significant byte comes first.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(bits >> (8 * i)));
}

void putDouble(double value, char* out)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putLittleEndian64(bits, out);
}

char lowByte(int value)
{
    // Keeps the low 8 bits: 300 becomes 44 and -1 becomes 0xFF.
    return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned int>(value) & 0xFF));
}

class BodyBuilder
{
public:
    explicit BodyBuilder(OutboundMessageType type) { put(static_cast<char>(type)); }

    BodyBuilder& put(char byte)
    {
        // Each encoder's bytes fit the array: the longest, PlayingState, needs 1 + 1 + 34 = 36 =
        // kMaxOutboundBodySize.
        body.bytes[body.size++] = byte;
        return *this;
    }
    BodyBuilder& putDouble(double value)
    {
        Quorvanta::putDouble(value, body.bytes.data() + body.size);
        body.size += 8;
        return *this;
    }
    BodyBuilder& putTransportInfo(const TransportInfo& info)
    {
        writeTransportInfo(info, body.bytes.data() + body.size);
        body.size += kTransportInfoWireSize;
        return *this;
    }
    // Returns a copy, so the body outlives the temporary builder.
    OutboundBody done() const { return body; }

private:
    OutboundBody body;
};

} // namespace

void writeTransportInfo(const TransportInfo& info, char* out)
{
    putDouble(info.tempo, out);
    // Layout: tempo 0..7, numerator 8, denominator 9, project time 10..17, bar position 18..25,
    // nanoseconds 26..33.
    out[8] = lowByte(info.timeSigNumerator);
    out[9] = lowByte(info.timeSigDenominator);
    putDouble(info.projectTimeMusic, out + 10);
    putDouble(info.barPositionMusic, out + 18);
    // Ticks of 100 ns to nanoseconds; wraps rather than overflowing after the year 2262.
    putLittleEndian64(static_cast<std::uint64_t>(info.systemTime) * 100u, out + 26);
}

std::vector<char> serializeTransportInfo(TransportInfo info)
{
    std::vector<char> out(kTransportInfoWireSize);
    // The same bytes as the snapshot part of a reply body, without a type byte.
    writeTransportInfo(info, out.data());
    return out;
}

OutboundBody encodeGenerate(int key, int scale)
{
    // A 3-byte body: type, key, scale.
    return BodyBuilder(OutboundMessageType::Generate).put(lowByte(key)).put(lowByte(scale)).done();
}

OutboundBody encodeTempo(double tempo)
{
    return BodyBuilder(OutboundMessageType::Tempo).putDouble(tempo).done();
}

OutboundBody encodePlayingState(bool playing, const TransportInfo& info)
{
    return BodyBuilder(OutboundMessageType::PlayingState).put(playing ? 1 : 0).putTransportInfo(info).done();
}

OutboundBody encodeChord(std::uint8_t rootNote, std::uint8_t keyNote, std::int16_t chordMask)
{
    // The mask is the one field that goes high byte first.
    const auto mask = static_cast<std::uint16_t>(chordMask);
    // Five bytes; e.g. mask 0x0123 goes out as 01 23 after the root and key notes.
    return BodyBuilder(OutboundMessageType::Chord)
        .put(static_cast<char>(rootNote))
        .put(static_cast<char>(keyNote))
        .put(static_cast<char>(mask >> 8))
        .put(static_cast<char>(mask & 0xFF))
        .done();
}

OutboundBody encodeSkipNext()
{
    // A body of the type byte alone.
    return BodyBuilder(OutboundMessageType::SkipNext).done();
}

OutboundBody encodeSkipPrevious()
{
    return BodyBuilder(OutboundMessageType::SkipPrevious).done();
}

OutboundBody encodeTransportInfoReply(const TransportInfo& info)
{
    return BodyBuilder(OutboundMessageType::TransportInfoReply).putTransportInfo(info).done();
}

OutboundBody encodeKeyOption(int value)
{
    return BodyBuilder(OutboundMessageType::KeyOption).put(lowByte(value)).done();
}

OutboundBody encodeScaleOption(int value)
{
    return BodyBuilder(OutboundMessageType::ScaleOption).put(lowByte(value)).done();
}

OutboundBody encodeTransportSyncReply(const TransportInfo& info)
{
    return BodyBuilder(OutboundMessageType::TransportSyncReply).putTransportInfo(info).done();
}

OutboundBody encodeEnableDAWMode()
{
    return BodyBuilder(OutboundMessageType::EnableDAWMode).done();
}

OutboundBody encodePositionChange(const TransportInfo& info)
{
    return BodyBuilder(OutboundMessageType::PositionChange).putTransportInfo(info).done();
}

} // namespace Quorvanta
