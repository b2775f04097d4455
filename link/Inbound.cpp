/*
 * Turns one received body into a call on the matching Server callback. decodeMessage reads the
 * signed type byte and checks the body against neededSize for that type before any field is read,
 * so the readers below stay inside the body. MIDI bodies go through decodeMidiEvent, which maps
 * the status byte to an Event.
 */
#include "link/Inbound.h"

#include "link/DebugLog.h"
#include "link/Event.h"
#include "link/MessageTypes.h"
#include "link/Server.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace Quorvanta {

static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559,
              "doubles travel as 8-byte IEEE 754 values");

double readDouble(const std::vector<char>& body, int offset)
{
    std::uint64_t bits = 0;
    // Byte offset+7 is shifted in first and ends up most significant; e.g. 00 00 00 00 00 00 F0 3F
    // gives the bits of 1.0.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(body[static_cast<std::size_t>(offset + i)]);
    double value;
    // memcpy reinterprets the bits as a double without breaking aliasing rules; the static_assert
    // above makes the sizes match.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

namespace {

int signedByte(const std::vector<char>& body, std::size_t offset)
{
    // Bytes 0x80 to 0xFF become -128 to -1, so a value above 127 arrives negative.
    return static_cast<std::int8_t>(static_cast<unsigned char>(body[offset]));
}

bool flagByte(const std::vector<char>& body, std::size_t offset)
{
    // Only exactly 1 counts as true; 2 or 0xFF read as false.
    return static_cast<unsigned char>(body[offset]) == 1;
}

// Body size each type needs, type byte included; 0 for bytes that are no type.
std::size_t neededSize(int type)
{
    switch (static_cast<InboundMessageType>(type)) {
    // Type byte, 8-byte beat position, status byte and two data bytes: 1 + 8 + 1 + 2.
    case InboundMessageType::MidiEvent: return 12;
    // Type byte and an 8-byte loop length.
    case InboundMessageType::LoopLengthChange: return 9;
    case InboundMessageType::GenerationStatusChange:
    case InboundMessageType::TrackIndexChange:
    case InboundMessageType::KeyChange:
    case InboundMessageType::ScaleChange:
    case InboundMessageType::DAWModeChange:
    case InboundMessageType::KeyEnabledChange:
    case InboundMessageType::ScaleEnabledChange: return 2;
    case InboundMessageType::Title:
    case InboundMessageType::TransportInfoRequest:
    case InboundMessageType::TransportSyncRequest:
    case InboundMessageType::ClearEvents: return 1;
    }
    // Reached for any byte outside the enumeration, negative ones included.
    return 0;
}

void decodeMidiEvent(const std::vector<char>& body, const Server& server)
{
    Event event;
    event.beatPosition = readDouble(body, 1);
    // The low nibble is the MIDI channel, which the module does not use.
    switch (static_cast<unsigned char>(body[9]) & 0xF0) {
    // E.g. a status of 0x93 masks to 0x90 and becomes a note on.
    case 0x90:
        event.type = MidiEventType::NoteOn;
        debugLog("Receive note on");
        break;
    case 0x80:
        event.type = MidiEventType::NoteOff;
        debugLog("Receive note off");
        break;
    case 0xB0:
        event.type = MidiEventType::ControlChange;
        debugLog("Receive cc");
        break;
    default:
        // Other statuses, such as pitch bend or aftertouch, end here without calling the server.
        return;
    }
    const int first = signedByte(body, 10);
    const int second = signedByte(body, 11);
    if (event.type == MidiEventType::ControlChange) {
        event.controller = first;
        event.value = second;
    } else {
        event.note = first;
        event.velocity = second;
    }
    server.onReceiveEvent(event);
}

} // namespace

void decodeMessage(const std::vector<char>& body, const Server& server)
{
    if (body.empty())
        return;
    const int type = signedByte(body, 0);
    const std::size_t needed = neededSize(type);
    // needed is 0 for unknown types, so this check rejects them too; bodies longer than needed
    // pass and their extra bytes are ignored.
    if (needed == 0 || body.size() < needed)
        return;

    switch (static_cast<InboundMessageType>(type)) {
    case InboundMessageType::MidiEvent:
        decodeMidiEvent(body, server);
        break;
    case InboundMessageType::Title:
        // Tested first so that the title string is built only when a target is set.
        if (server.onReceiveTitle)
            server.onReceiveTitle(std::string(body.begin() + 1, body.end()));
        break;
    case InboundMessageType::TransportInfoRequest:
        server.onTransportInfoRequest();
        break;
    case InboundMessageType::GenerationStatusChange:
        server.onGenerationStatusChange(static_cast<GenerationStatus>(signedByte(body, 1)));
        break;
    case InboundMessageType::TrackIndexChange:
        server.onTrackIndexChange(signedByte(body, 1));
        break;
    case InboundMessageType::KeyChange:
        server.onKeyChange(signedByte(body, 1));
        break;
    case InboundMessageType::ScaleChange:
        server.onScaleChange(signedByte(body, 1));
        break;
    case InboundMessageType::DAWModeChange:
        server.onDAWModeChange(flagByte(body, 1));
        break;
    case InboundMessageType::KeyEnabledChange:
        server.onKeyEnabledChange(flagByte(body, 1));
        break;
    case InboundMessageType::ScaleEnabledChange:
        server.onScaleEnabledChange(flagByte(body, 1));
        break;
    case InboundMessageType::TransportSyncRequest:
        server.onTransportSyncRequest();
        break;
    case InboundMessageType::ClearEvents:
        server.onClearEvents();
        break;
    case InboundMessageType::LoopLengthChange:
        server.onLoopLengthChange(readDouble(body, 1));
        break;
    }
}

} // namespace Quorvanta
