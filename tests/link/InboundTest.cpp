// Decoding of the companion application's bodies into the server's callbacks.

#include "TestPeer.h"

#include "link/Inbound.h"
#include "link/Server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace test;
using Quorvanta::Event;
using Quorvanta::GenerationStatus;
using Quorvanta::MidiEventType;

namespace {

// A server whose callbacks write what they receive as one line each.
class Recorder
{
public:
    Recorder()
    {
        // Each callback formats its arguments into one line, so a test compares the whole ordered
        // list of calls against strings.
        server.onReceiveEvent = [this](Event e) {
            std::ostringstream line;
            // Any type that is neither NoteOn nor NoteOff is labelled ControlChange.
            const char* kind = e.type == MidiEventType::NoteOn    ? "NoteOn"
                               : e.type == MidiEventType::NoteOff ? "NoteOff"
                                                                  : "ControlChange";
            line << kind << " beat=" << e.beatPosition;
            if (e.type == MidiEventType::ControlChange)
                line << " controller=" << e.controller << " value=" << e.value;
            else
                line << " note=" << e.note << " velocity=" << e.velocity;
            add(line.str());
        };
        server.onReceiveTitle = [this](std::string text) {
            // The title is printed as its byte count plus hex bytes, each followed by a space, so
            // embedded zero bytes stay visible, e.g. "Title size=3 41 00 42 ".
            add("Title size=" + std::to_string(text.size()) + " " + hex(Bytes(text.begin(), text.end())));
        };
        server.onTransportInfoRequest = [this] { add("TransportInfoRequest"); };
        server.onGenerationStatusChange = [this](GenerationStatus s) {
            add("GenerationStatus " + std::to_string(static_cast<int>(s)));
        };
        server.onTrackIndexChange = [this](int v) { add("TrackIndex " + std::to_string(v)); };
        server.onKeyChange = [this](int v) { add("Key " + std::to_string(v)); };
        server.onScaleChange = [this](int v) { add("Scale " + std::to_string(v)); };
        server.onDAWModeChange = [this](bool v) { add(std::string("DAWMode ") + (v ? "true" : "false")); };
        server.onKeyEnabledChange = [this](bool v) { add(std::string("KeyEnabled ") + (v ? "true" : "false")); };
        server.onScaleEnabledChange = [this](bool v) { add(std::string("ScaleEnabled ") + (v ? "true" : "false")); };
        server.onTransportSyncRequest = [this] { add("TransportSyncRequest"); };
        server.onClearEvents = [this] { add("ClearEvents"); };
        server.onLoopLengthChange = [this](double v) {
            std::ostringstream line;
            // Default stream formatting prints 8.0 as "8", which the expected strings rely on, as
            // they do for beat 4.0 printed as "4".
            line << "LoopLength " << v;
            add(line.str());
        };
    }

    std::vector<std::string> decode(const Bytes& body)
    {
        // Clearing first means each call returns only what this body triggered; an empty result
        // means the body was dropped.
        lines.clear();
        Quorvanta::decodeMessage(chars(body), server);
        return lines;
    }

    // Public so a test can replace or empty individual callbacks.
    Quorvanta::Server server;

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> lines;
};

struct DecodeCase
{
    const char* name;
    Bytes body;
    std::vector<std::string> calls;  // empty: dropped
};

// 01, beat 4.0 (little-endian double), status, data 1, data 2
Bytes midi(int status, int first, int second)
{
    // Always 12 bytes; the 11-byte and 13-byte cases are built relative to this length.
    return bytes({1, 0, 0, 0, 0, 0, 0, 0x10, 0x40, status, first, second});
}

} // namespace

TEST(Inbound, EachTypeReachesItsCallbackWithItsValue)
{
    // The type byte comes first. Data bytes read as signed 8-bit, so 0xFF gives -1 and 0x80 gives
    // -128. The status high nibble picks the event kind and the channel nibble is dropped. A flag
    // is true only for byte 1, so 2 and 0xFF read false, and bytes after a complete payload are
    // ignored.
    const std::vector<DecodeCase> cases = {
        {"note on, channel nibble ignored", bytes({1, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x93, 0x3C, 0x64}),
         {"NoteOn beat=4 note=60 velocity=100"}},
        {"note on with velocity 0 stays note on", midi(0x90, 60, 0), {"NoteOn beat=4 note=60 velocity=0"}},
        {"note off keeps its release velocity", midi(0x8F, 61, 0x40), {"NoteOff beat=4 note=61 velocity=64"}},
        {"control change", midi(0xB0, 0x07, 0x7F), {"ControlChange beat=4 controller=7 value=127"}},
        {"data bytes are signed", midi(0x90, 0xFF, 0x80), {"NoteOn beat=4 note=-1 velocity=-128"}},
        {"negative beat", bytes({1, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0x90, 60, 100}),
         {"NoteOn beat=-1 note=60 velocity=100"}},
        {"13-byte event decoded from its first 12", midi(0x90, 60, 100) + bytes({0x55}),
         {"NoteOn beat=4 note=60 velocity=100"}},
        {"title", bytes({2, 0x41, 0x42}), {"Title size=2 41 42 "}},
        {"empty title", bytes({2}), {"Title size=0 "}},
        {"title keeps zero bytes", bytes({2, 0x41, 0, 0x42}), {"Title size=3 41 00 42 "}},
        {"transport info request", bytes({3}), {"TransportInfoRequest"}},
        {"generation status passes unknown values", bytes({4, 5}), {"GenerationStatus 5"}},
        {"generation status is signed", bytes({4, 0xFE}), {"GenerationStatus -2"}},
        {"track index is signed", bytes({5, 0xFF}), {"TrackIndex -1"}},
        {"key", bytes({6, 11}), {"Key 11"}},
        {"scale", bytes({7, 0x80}), {"Scale -128"}},
        {"DAW mode on", bytes({8, 1}), {"DAWMode true"}},
        {"DAW mode 2 is off", bytes({8, 2}), {"DAWMode false"}},
        {"DAW mode 0xFF is off", bytes({8, 0xFF}), {"DAWMode false"}},
        {"key enabled", bytes({9, 1}), {"KeyEnabled true"}},
        {"scale enabled off", bytes({10, 0}), {"ScaleEnabled false"}},
        {"transport sync request", bytes({11}), {"TransportSyncRequest"}},
        {"clear events", bytes({12}), {"ClearEvents"}},
        {"loop length 8.0", bytes({0x0D, 0, 0, 0, 0, 0, 0, 0x20, 0x40}), {"LoopLength 8"}},
        {"extra bytes after a payload are ignored", bytes({5, 3, 9, 9}), {"TrackIndex 3"}},
    };
    // One recorder serves every case, which works because decode clears the recorded lines each
    // time.
    Recorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recorder.decode(c.body), c.calls);
    }
}

TEST(Inbound, BodiesThatCannotBeDecodedAreDropped)
{
    // Dropped bodies: an empty body, unknown type bytes, MIDI statuses other than note on, note
    // off and control change (including a byte below 0x80), and payloads too short for their type.
    const std::vector<DecodeCase> cases = {
        {"empty body", bytes({}), {}},
        {"type 0", bytes({0, 1, 2}), {}},
        {"type 14", bytes({14, 1, 2}), {}},
        {"type 0x81", bytes({0x81, 1, 2}), {}},
        {"pitch bend", midi(0xE0, 1, 2), {}},
        {"program change", midi(0xC0, 1, 2), {}},
        {"aftertouch", midi(0xA0, 1, 2), {}},
        {"data byte in status place", midi(0x40, 1, 2), {}},
        {"event of 11 bytes", bytes({1, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x90, 60}), {}},
        {"loop length of 5 bytes", bytes({0x0D, 0, 0, 0, 0}), {}},
        {"key change without its byte", bytes({6}), {}},
        {"flag without its byte", bytes({8}), {}},
    };
    Recorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recorder.decode(c.body), c.calls);
    }
}

TEST(Inbound, AnEmptiedCallbackDropsItsMessageAndTheOthersStillWork)
{
    Recorder recorder;
    // Both ways of emptying a std::function are covered: assigning nullptr and assigning a
    // default-constructed one.
    recorder.server.onReceiveEvent = nullptr;
    recorder.server.onReceiveTitle = std::function<void(std::string)>();
    EXPECT_TRUE(recorder.decode(midi(0x90, 60, 100)).empty());
    EXPECT_TRUE(recorder.decode(bytes({2, 0x41})).empty());
    // The emptied callbacks do not stop other types from reaching theirs.
    EXPECT_EQ(recorder.decode(bytes({12})), std::vector<std::string>{"ClearEvents"});
}

TEST(Inbound, ReadDoubleIsLittleEndianAtAnyOffset)
{
    // Eight bytes starting at the given offset are read as a little-endian double, so the leading
    // bytes before offsets 1 and 2 are skipped.
    EXPECT_EQ(Quorvanta::readDouble(chars(bytes({0, 0, 0, 0, 0, 0, 0, 0x5E, 0x40})), 1), 120.0);
    EXPECT_EQ(Quorvanta::readDouble(chars(bytes({9, 9, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F})), 2), INFINITY);
    // NaN never compares equal to itself, so isnan is used instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Quorvanta::readDouble(chars(bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F})), 0)));
}
