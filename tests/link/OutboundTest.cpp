// The bodies of the outbound messages and the wire form of a transport snapshot.

#include "TestPeer.h"

#include "link/Outbound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace test;
using Quorvanta::OutboundBody;
using Quorvanta::TransportInfo;

namespace {

// Copies only the first size bytes of the body's fixed buffer, so whatever lies past the encoded
// message never takes part in a comparison.
Bytes of(const OutboundBody& body)
{
    return Bytes(body.bytes.begin(), body.bytes.begin() + static_cast<std::ptrdiff_t>(body.size));
}

// Fills the six fields in the same order the serialized snapshot carries them, so each argument
// lines up with one run of bytes in kWorkedSnapshot.
TransportInfo snapshot(double tempo, int numerator, int denominator, double project, double bar, std::int64_t ticks)
{
    TransportInfo info;
    info.tempo = tempo;
    info.timeSigNumerator = numerator;
    info.timeSigDenominator = denominator;
    info.projectTimeMusic = project;
    info.barPositionMusic = bar;
    info.systemTime = ticks;
    return info;
}

// Wire form of 120.0 bpm, 4/4, 8.0 and 8.0 quarter notes, 1 tick.
const Bytes kWorkedSnapshot = bytes({0, 0, 0, 0, 0, 0, 0x5E, 0x40, 4, 4, 0, 0, 0, 0, 0, 0, 0x20, 0x40,
                                     0, 0, 0, 0, 0, 0, 0x20, 0x40, 0x64, 0, 0, 0, 0, 0, 0, 0});

// One row of the table test: a label shown by SCOPED_TRACE when the row fails, the encoded body,
// and the exact bytes it must equal.
struct EncodeCase
{
    const char* name;
    OutboundBody body;
    Bytes expected;
};

} // namespace

// Each body is its type byte followed by its payload. For the key option, only the low byte
// survives: 256 gives 0x00, 300 (0x12C) gives 0x2C, and -1 gives 0xFF. The chord mask 0x148 goes
// out as 0x01 0x48, and -2 goes out as 0xFF 0xFE.
TEST(Outbound, BodiesMatchTheMessageTable)
{
    // One snapshot serves all five messages that embed one, so each of those bodies must end with
    // the same 34 bytes.
    const TransportInfo worked = snapshot(120.0, 4, 4, 8.0, 8.0, 1);
    const std::vector<EncodeCase> cases = {
        {"generate 2 1", Quorvanta::encodeGenerate(2, 1), bytes({1, 2, 1})},
        {"tempo 120", Quorvanta::encodeTempo(120.0), bytes({2, 0, 0, 0, 0, 0, 0, 0x5E, 0x40})},
        {"playing", Quorvanta::encodePlayingState(true, worked), bytes({3, 1}) + kWorkedSnapshot},
        {"stopped", Quorvanta::encodePlayingState(false, worked), bytes({3, 0}) + kWorkedSnapshot},
        {"chord, mask high byte first", Quorvanta::encodeChord(60, 48, 0x148), bytes({4, 0x3C, 0x30, 0x01, 0x48})},
        {"chord, negative mask", Quorvanta::encodeChord(0, 0, -2), bytes({4, 0, 0, 0xFF, 0xFE})},
        {"skip next", Quorvanta::encodeSkipNext(), bytes({5})},
        {"skip previous", Quorvanta::encodeSkipPrevious(), bytes({6})},
        {"transport info reply", Quorvanta::encodeTransportInfoReply(worked), bytes({7}) + kWorkedSnapshot},
        {"key option 11", Quorvanta::encodeKeyOption(11), bytes({8, 0x0B})},
        {"key option -1", Quorvanta::encodeKeyOption(-1), bytes({8, 0xFF})},
        {"key option 256", Quorvanta::encodeKeyOption(256), bytes({8, 0x00})},
        {"key option 300", Quorvanta::encodeKeyOption(300), bytes({8, 0x2C})},
        {"scale option", Quorvanta::encodeScaleOption(3), bytes({9, 3})},
        {"transport sync reply", Quorvanta::encodeTransportSyncReply(worked), bytes({10}) + kWorkedSnapshot},
        {"enable DAW mode", Quorvanta::encodeEnableDAWMode(), bytes({11})},
        {"position change", Quorvanta::encodePositionChange(worked), bytes({12}) + kWorkedSnapshot},
    };
    for (const auto& c : cases) {
        // Labels any failure with the row's name, since every row runs through the same EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(of(c.body), c.expected);
    }
}

// The serializer returns chars rather than Bytes, so each expected value goes through chars()
// before comparing. The numerator 260 (0x104) comes out as 4.
TEST(Outbound, SnapshotWireForm)
{
    struct Case
    {
        const char* name;
        TransportInfo info;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"worked example", snapshot(120.0, 4, 4, 8.0, 8.0, 1), kWorkedSnapshot},
        {"7/8, numerator 260 keeps its low byte, time 0",
         snapshot(0.0, 260, 8, 0.0, 0.0, 0),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"time in nanoseconds", snapshot(0.0, 7, 8, 0.0, 0.0, 17000000000000000LL),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x00, 0x00, 0x2A, 0x36, 0xFE, 0x9C, 0x97, 0x17})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Quorvanta::serializeTransportInfo(c.info), chars(c.expected));
    }
}

TEST(Outbound, NaNTempoGoesBitForBit)
{
    // The low bytes are nonzero, so an encoder that rebuilt the NaN instead of copying its bits
    // would not reproduce them.
    const Bytes nan = bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF8, 0x7F});
    double value;
    std::memcpy(&value, nan.data(), sizeof value);  // little-endian hosts only, as the module
    // Makes sure these bytes really form a NaN on this host before the encoder is given the value.
    ASSERT_TRUE(std::isnan(value));
    EXPECT_EQ(of(Quorvanta::encodeTempo(value)), bytes({2}) + nan);
}
