// The server as its owner sees it: start, stop, callbacks and senders over a real connection.

#include "StatusLog.h"
#include "TestPeer.h"

#include "link/Server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace test;
using Quorvanta::Server;
using Quorvanta::TransportInfo;
using std::chrono::milliseconds;

namespace {

// Holds the values that kWorkedSnapshot encodes, so every sender fed this snapshot can be checked
// against those same 34 bytes.
TransportInfo workedSnapshot()
{
    TransportInfo info;
    info.tempo = 120.0;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.projectTimeMusic = 8.0;
    info.barPositionMusic = 8.0;
    info.systemTime = 1;
    return info;
}

// The 34-byte tail of each frame that carries a snapshot: eight bytes of tempo, two bytes of time
// signature, then three eight-byte fields.
const Bytes kWorkedSnapshot = bytes({0, 0, 0, 0, 0, 0, 0x5E, 0x40, 4, 4, 0, 0, 0, 0, 0, 0, 0x20, 0x40,
                                     0, 0, 0, 0, 0, 0, 0x20, 0x40, 0x64, 0, 0, 0, 0, 0, 0, 0});

// server is declared after statuses, so it is destroyed first, and statuses still exists while the
// server goes down.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any start, so the loop's first report is captured too.
        server.onServerStatusChange = [this](ServerStatus s) { statuses.add(s); };
    }

    // Each new connection adds one report, so after a start and one client the caller waits for 2.
    Peer connectAndWait(std::size_t statusCount)
    {
        Peer peer = Peer::connect(kLinkPort);
        EXPECT_TRUE(peer.connected());
        EXPECT_TRUE(statuses.waitFor(statusCount));
        return peer;
    }

    // Calls each of the twelve senders once, in message-table order. It is used both on a server
    // that was never started and on one with a client connected.
    void sendEverything()
    {
        server.sendGenerate(2, 1);
        server.sendTempo(120.0);
        server.sendPlayingState(true, workedSnapshot());
        server.sendChord(60, 48, 0x148);
        server.sendSkipNext();
        server.sendSkipPrevious();
        server.sendTransportInfoReply(workedSnapshot());
        server.sendKeyOption(11);
        server.sendScaleOption(3);
        server.sendTransportSyncReply(workedSnapshot());
        server.sendEnableDAWMode();
        server.sendPositionChange(workedSnapshot());
    }

    StatusLog statuses;
    Server server;
};

} // namespace

// Without a start, neither stop nor any sender may throw, start the server, or produce a report.
TEST_F(ServerTest, ANewServerIsNotRunningAndStopOrSendingDoesNothing)
{
    EXPECT_FALSE(server.isRunning());
    EXPECT_NO_THROW(server.stop());
    EXPECT_NO_THROW(sendEverything());
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(statuses.size(), 0u);
}

TEST_F(ServerTest, SendersWriteWholeFramesInCallOrder)
{
    server.start();
    Peer peer = connectAndWait(2);
    sendEverything();

    // Each frame is a four-byte big-endian length, then the body. For example, 0x24 (36) is the
    // type byte, the flag and the 34 snapshot bytes, while 0x23 (35) is the type byte plus the
    // snapshot.
    const Bytes expected =
        bytes({0, 0, 0, 3, 1, 2, 1})                                              // Generate 2 1
        + bytes({0, 0, 0, 9, 2, 0, 0, 0, 0, 0, 0, 0x5E, 0x40})                   // Tempo 120.0
        + bytes({0, 0, 0, 0x24, 3, 1}) + kWorkedSnapshot                         // PlayingState
        + bytes({0, 0, 0, 5, 4, 0x3C, 0x30, 0x01, 0x48})                         // Chord
        + bytes({0, 0, 0, 1, 5})                                                 // SkipNext
        + bytes({0, 0, 0, 1, 6})                                                 // SkipPrevious
        + bytes({0, 0, 0, 0x23, 7}) + kWorkedSnapshot                            // TransportInfoReply
        + bytes({0, 0, 0, 2, 8, 0x0B})                                           // KeyOption 11
        + bytes({0, 0, 0, 2, 9, 3})                                              // ScaleOption 3
        + bytes({0, 0, 0, 0x23, 10}) + kWorkedSnapshot                           // TransportSyncReply
        + bytes({0, 0, 0, 1, 11})                                                // EnableDAWMode
        + bytes({0, 0, 0, 0x23, 12}) + kWorkedSnapshot;                          // PositionChange
    // Reads exactly the expected byte count and compares as hex, so a missing, extra or reordered
    // frame shows in the failure text. A short read compares as empty.
    EXPECT_EQ(hex(peer.read(expected.size()).value_or(Bytes{})), hex(expected));
}

TEST_F(ServerTest, InboundFramesReachTheCallbacksInOrder)
{
    Log<std::string> calls;
    // Each callback records one string, so the order of the entries in calls is the order in which
    // the callbacks ran.
    server.onReceiveEvent = [&](Quorvanta::Event e) {
        calls.add("event " + std::to_string(e.note) + " " + std::to_string(e.velocity) + " at "
                  + std::to_string(e.beatPosition));
    };
    server.onLoopLengthChange = [&](double beats) { calls.add("loop " + std::to_string(beats)); };
    server.onReceiveTitle = [&](std::string title) { calls.add("title " + title); };
    server.start();
    Peer peer = connectAndWait(2);
    // Four frames go out in a single send: an event, type 0x7F, type 0x0D carrying a double, and
    // type 2 carrying the two bytes of "Hi".
    peer.send(bytes({0, 0, 0, 0x0C, 1, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x93, 0x3C, 0x64})
              + bytes({0, 0, 0, 1, 0x7F})  // unknown type: dropped, the connection stays
              + bytes({0, 0, 0, 9, 0x0D, 0, 0, 0, 0, 0, 0, 0x20, 0x40})
              + bytes({0, 0, 0, 3, 2, 0x48, 0x69}));
    // Only three calls are expected, because the 0x7F frame reaches no callback.
    ASSERT_TRUE(calls.waitFor(3));
    EXPECT_EQ(calls.snapshot(),
              std::vector<std::string>({"event 60 100 at 4.000000", "loop 8.000000", "title Hi"}));
    // Still just 2 and 3: the unknown frame did not end the connection.
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 3}));
    server.stop();  // before `calls` goes
}

TEST_F(ServerTest, TheSyncReplyIsSentFromTheServerThread)
{
    // The callback runs on the server thread and sends from there. Three rounds show that each
    // request gets its own reply.
    server.onTransportSyncRequest = [&] { server.sendTransportSyncReply(workedSnapshot()); };
    server.start();
    Peer peer = connectAndWait(2);
    for (int i = 0; i < 3; ++i) {
        peer.send(bytes({0, 0, 0, 1, 11}));
        // readFrame yields the body without its length prefix.
        EXPECT_EQ(peer.readFrame(), bytes({10}) + kWorkedSnapshot);
    }
}

TEST_F(ServerTest, FramesSentWhileNoClientIsConnectedAreNeverDelivered)
{
    server.start();
    // The first report means the loop is up, though no client is connected yet.
    ASSERT_TRUE(statuses.waitFor(1));
    // Dropped, because no client is connected: the peer's first frame must be the SkipNext body
    // {5}, not this tempo.
    server.sendTempo(1.0);
    Peer peer = connectAndWait(2);
    server.sendSkipNext();
    EXPECT_EQ(peer.readFrame(), bytes({5}));
}

TEST_F(ServerTest, StillRunningAfterFailedUntilStopped)
{
    // The occupant holds the port, so the loop reports 2 then 1, yet isRunning stays true until
    // stop.
    RawListener occupant(kLinkPort);
    server.start();
    EXPECT_TRUE(server.isRunning());
    ASSERT_TRUE(statuses.waitFor(2));
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 1}));
    EXPECT_TRUE(server.isRunning());
    server.stop();
    EXPECT_FALSE(server.isRunning());
}

TEST_F(ServerTest, NoCallbackRunsAfterStopReturns)
{
    std::atomic<int> events{0};
    server.onReceiveEvent = [&](Quorvanta::Event) { ++events; };
    server.start();
    Peer peer = connectAndWait(2);
    std::atomic<bool> flooding{true};
    // Keeps event frames coming so that stop lands while callbacks are being delivered. Sends
    // throw once the connection is gone, and the empty catch ends the thread quietly.
    std::thread flood([&] {
        const Bytes frame = bytes({0, 0, 0, 0x0C, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x90, 60, 100});
        try {
            while (flooding)
                peer.send(frame);
        } catch (const std::exception&) {
        }
    });
    // Waits for the first event, so the server thread is known to be delivering when stop is
    // called.
    while (events == 0)
        std::this_thread::yield();
    server.stop();
    // Counts taken when stop returns; they must not change by the time the client has seen the
    // close.
    const auto eventsAtStop = events.load();
    const auto statusesAtStop = statuses.size();
    // Still flooding when the client sees the connection end, which comes after stop returned.
    EXPECT_TRUE(peer.seesClose());
    flooding = false;
    flood.join();
    EXPECT_EQ(events.load(), eventsAtStop);
    EXPECT_EQ(statuses.size(), statusesAtStop);
    EXPECT_EQ(statuses.snapshot().back(), 4);
}

TEST_F(ServerTest, StartOnARunningServerEndsTheOldLoopFirst)
{
    server.start();
    Peer peer = connectAndWait(2);
    // A second start while running: the old loop has to finish before this returns, which the two
    // checks below rely on.
    server.start();
    // The old loop has ended: its client sees the close and its last report came through.
    EXPECT_TRUE(peer.seesClose());
    EXPECT_TRUE(contains(statuses.snapshot(), 4));
    EXPECT_TRUE(server.isRunning());
    server.stop();
    EXPECT_FALSE(server.isRunning());
}

TEST_F(ServerTest, AnEmptiedStatusCallbackDropsTheReports)
{
    // An empty status callback just drops the reports, with no throw, so the log stays empty.
    server.onServerStatusChange = nullptr;
    server.start();
    Peer peer = Peer::connect(kLinkPort);
    ASSERT_TRUE(peer.connected());
    server.stop();
    EXPECT_EQ(statuses.size(), 0u);
}

TEST_F(ServerTest, StopWhileTheServerThreadIsSendingFromACallback)
{
    // The sync reply is sent on the server thread; a stop meanwhile must neither hang nor leave
    // the loop to be destroyed on that thread. The callback sends only once the stop has shut
    // the connection down, which the client sees.
    std::promise<void> entered, shutDown;
    // Blocks on the server thread until the test sees the connection shut down, then sends into a
    // connection that is already closing.
    server.onTransportSyncRequest = [&] {
        entered.set_value();
        shutDown.get_future().wait();
        server.sendTransportSyncReply(workedSnapshot());
    };
    server.start();
    Peer peer = connectAndWait(2);
    peer.send(bytes({0, 0, 0, 1, 11}));
    // The callback is known to be in progress, so the stop below overlaps it.
    entered.get_future().wait();
    // Runs on its own thread because stop may wait for the server thread, which stays blocked in
    // the callback until shutDown is set.
    std::thread stopping([&] { server.stop(); });
    // The client seeing the close shows that stop has shut the connection down, so only now is the
    // callback released.
    EXPECT_TRUE(peer.seesClose());
    shutDown.set_value();
    stopping.join();
    EXPECT_FALSE(server.isRunning());
}
