// The server loop on the link's port, driven by real TCP clients on loopback.

#include "StatusLog.h"
#include "TestPeer.h"

#include "link/ServerLoop.h"
#include "link/SocketPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace test;
using Quorvanta::ServerLoop;
using std::chrono::milliseconds;

namespace {

class LoopTest : public ::testing::Test
{
protected:
    void start()
    {
        loop = std::make_unique<ServerLoop>(
            kLinkPort, [this](ServerStatus s) { statuses.add(s); },
            [this](std::vector<char> body) {
                if (throwOn && body == *throwOn)
                    throw std::runtime_error("rejected");
                bodies.add(Bytes(body.begin(), body.end()));
            });
    }

    // Connects and waits for the loop to report the connection.
    Peer connectAndWait(std::size_t statusCount)
    {
        Peer peer = Peer::connect(kLinkPort);
        EXPECT_TRUE(peer.connected());
        EXPECT_TRUE(statuses.waitFor(statusCount)) << "no status " << statusCount;
        return peer;
    }

    StatusLog statuses;
    Log<Bytes> bodies;
    std::optional<std::vector<char>> throwOn;
    std::unique_ptr<ServerLoop> loop;
};

const Bytes kFrameA = bytes({0, 0, 0, 2, 0x0A, 0x01});
const Bytes kFrameB = bytes({0, 0, 0, 1, 0x0B});

// Reports of a loop stopped after serving: those given, then one more 4 if the stop found the
// thread waiting in accept, or none if the thread saw the stop before it got there.
bool endsAfterServing(const std::vector<int>& seen, std::vector<int> served)
{
    if (seen == served)
        return true;
    served.push_back(4);
    return seen == served;
}

#ifdef _WIN32
// The socket library as the host sees it: what the test program's main started it for can be
// ended, and is started again however the test ends, after the loop (and its own start) has gone.
struct HostWinsock
{
    explicit HostWinsock(std::unique_ptr<ServerLoop>& l) : loop(l) {}
    std::unique_ptr<ServerLoop>& loop;
    int ended = 0;
    // Ends the host's start (once), or every start in the process (until none is left).
    void end(bool all)
    {
        while (WSACleanup() == 0) {
            ++ended;
            if (!all)
                break;
        }
    }
    ~HostWinsock()
    {
        loop.reset();
        WSADATA data;
        if (ended > 0)
            WSAStartup(MAKEWORD(2, 2), &data);
    }
};
#else
// The listening socket on the port, found among the process's descriptors.
int listenerOn(int port)
{
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening && localPort(fd) == port)
            return fd;
    }
    return -1;
}
#endif

} // namespace

TEST_F(LoopTest, ReportsStartedConnectedDisconnectedAndServesTheNextClientOnTheSameListener)
{
    start();
    ASSERT_TRUE(statuses.waitFor(1));
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2}));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Peer peer = connectAndWait(2 + 2 * round);
        peer.send(kFrameA);
        ASSERT_TRUE(bodies.waitFor(static_cast<std::size_t>(round + 1)));
        EXPECT_EQ(bodies.snapshot().back(), bytes({0x0A, 0x01}));
        peer.close();
        ASSERT_TRUE(statuses.waitFor(3 + 2 * round));
    }
    loop.reset();
    EXPECT_TRUE(endsAfterServing(statuses.snapshot(), {2, 3, 4, 3, 4, 3, 4}))
        << ::testing::PrintToString(statuses.snapshot());
}

TEST_F(LoopTest, ABadFrameEndsOnlyItsConnection)
{
    struct Case
    {
        const char* name;
        Bytes sent;
        bool closeAfter;
    };
    const std::vector<Case> cases = {
        {"zero-length frame", bytes({0, 0, 0, 0}), false},
        {"announced length over the limit", bytes({0, 0x10, 0, 1}), false},
        {"largest announced length", bytes({0xFF, 0xFF, 0xFF, 0xFF}), false},
        {"peer closes inside the length", bytes({0, 0}), true},
        {"peer closes inside the body", bytes({0, 0, 0, 10, 1, 2, 3, 4}), true},
        {"data callback throws", bytes({0, 0, 0, 1, 0x7E}), false},
    };
    throwOn = std::vector<char>{0x7E};
    start();
    std::size_t expected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer = connectAndWait(++expected);
        peer.send(c.sent);
        if (c.closeAfter)
            peer.close();
        else
            EXPECT_TRUE(peer.seesClose());
        ASSERT_TRUE(statuses.waitFor(++expected));
        EXPECT_EQ(statuses.snapshot().back(), 4);
    }
    EXPECT_EQ(bodies.size(), 0u);

    Peer good = connectAndWait(++expected);
    good.send(kFrameB);
    ASSERT_TRUE(bodies.waitFor(1));
    EXPECT_EQ(bodies.snapshot(), std::vector<Bytes>({bytes({0x0B})}));
}

TEST_F(LoopTest, StopWhileWaitingForTheNextClientEndsTheLoopAndNeverReportsFailed)
{
    start();
    Peer peer = connectAndWait(2);
    peer.close();
    ASSERT_TRUE(statuses.waitFor(3));
    loop.reset();
    EXPECT_TRUE(endsAfterServing(statuses.snapshot(), {2, 3, 4})) << ::testing::PrintToString(statuses.snapshot());
}

TEST_F(LoopTest, StopWhileAClientIsConnectedAndSilentClosesItsConnection)
{
    start();
    Peer peer = connectAndWait(2);
    // Blocked in receive or about to be: either way the connection ends with 4.
    loop.reset();
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 3, 4}));
    EXPECT_TRUE(peer.seesClose());
}

TEST_F(LoopTest, StopRightAfterStartIsNeitherLostNorStuck)
{
    for (int i = 0; i < 50; ++i) {
        StatusLog log;
        {
            ServerLoop quick(kLinkPort, [&](ServerStatus s) { log.add(s); }, [](std::vector<char>) {});
        }
        const auto seen = log.snapshot();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 2);
        EXPECT_FALSE(contains(seen, 3));
#ifndef _WIN32
        // Windows wakes the listener by closing it, so a stop before bind shows as Failed there.
        EXPECT_FALSE(contains(seen, 1));
#endif
    }
}

TEST_F(LoopTest, APortAlreadyTakenReportsStartedThenFailedAndNothingMore)
{
    RawListener occupant(kLinkPort);
    start();
    ASSERT_TRUE(statuses.waitFor(2));
    // Once the thread has ended, all it reported is in.
    loop.reset();
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 1}));
}

TEST_F(LoopTest, ASecondClientWaitsInTheBacklogUntilTheFirstHasGone)
{
    start();
    Peer first = connectAndWait(2);
    Peer second = Peer::connect(kLinkPort);
    ASSERT_TRUE(second.connected());
    second.send(kFrameB);
    // The first client's frame, sent after the second has connected and sent, comes through on
    // the first connection; by then nothing of the second has.
    first.send(kFrameA);
    ASSERT_TRUE(bodies.waitFor(1));
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 3}));
    EXPECT_EQ(bodies.snapshot(), std::vector<Bytes>({bytes({0x0A, 0x01})}));

    first.close();
    ASSERT_TRUE(statuses.waitFor(4));
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 3, 4, 3}));
    ASSERT_TRUE(bodies.waitFor(2));
    EXPECT_EQ(bodies.snapshot(), std::vector<Bytes>({bytes({0x0A, 0x01}), bytes({0x0B})}));
}

TEST_F(LoopTest, FramesForNoClientAreDroppedAndNeverReachALaterOne)
{
    start();
    ASSERT_TRUE(statuses.waitFor(1));
    EXPECT_NO_THROW(loop->send(chars(bytes({2, 1}))));

    Peer peer = connectAndWait(2);
    loop->send(chars(bytes({2, 2})));
    EXPECT_EQ(peer.readFrame(), bytes({2, 2}));
    peer.close();
    ASSERT_TRUE(statuses.waitFor(3));

    // Queued for the old connection after it ended: not for the next one either.
    loop->send(chars(bytes({2, 3})));
    Peer next = connectAndWait(4);
    loop->send(chars(bytes({2, 4})));
    EXPECT_EQ(next.readFrame(), bytes({2, 4}));
}

TEST_F(LoopTest, SendNeverWaitsForAClientThatStoppedReading)
{
    start();
    Peer peer = connectAndWait(2);

    // Body: sequence number (4 bytes), then filler up to the size of the largest real body.
    // Sends until the socket buffers and the queue are full and frames are being dropped.
    constexpr std::uint32_t kMaxFrames = 4000000;
    std::uint32_t sent = 0;
    auto sending = std::async(std::launch::async, [&] {
        std::uint32_t extra = 1000;
        for (; sent < kMaxFrames && extra > 0; ++sent) {
            std::vector<char> body(36, 0x5A);
            for (int k = 0; k < 4; ++k)
                body[static_cast<std::size_t>(k)] = static_cast<char>(sent >> (8 * k));
            loop->send(std::move(body));
            if (loop->droppedFrames() > 0)
                --extra;
        }
    });
    ASSERT_EQ(sending.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "send blocked";
    const std::uint64_t dropped = loop->droppedFrames();
    ASSERT_GT(dropped, 0u);

    // What was queued arrives whole and in order; only whole frames are missing.
    std::uint64_t received = 0;
    std::int64_t last = -1;
    while (received + dropped < sent) {
        auto body = peer.readFrame();
        ASSERT_TRUE(body.has_value()) << received << " of " << sent - dropped << " queued frames arrived";
        ASSERT_EQ(body->size(), 36u);
        std::int64_t seq = 0;
        for (int k = 3; k >= 0; --k)
            seq = (seq << 8) | (*body)[static_cast<std::size_t>(k)];
        ASSERT_GT(seq, last);
        for (std::size_t k = 4; k < 36; ++k)
            ASSERT_EQ((*body)[k], 0x5A);
        last = seq;
        ++received;
    }
}

TEST_F(LoopTest, AListenerGoneForGoodReportsFailedOnceAndEndsTheThread)
{
    start();
    // One connection served first, so the listener is in place and the thread back in accept.
    Peer peer = connectAndWait(2);
    peer.close();
    ASSERT_TRUE(statuses.waitFor(3));
#ifdef _WIN32
    // A host that ends Winsock more often than it started it takes every socket with it. The
    // accept under way is aborted as a closed socket's is, which alone says nothing lasting, so
    // one more 4 may come before the next accept finds the library gone.
    {
        HostWinsock host(loop);
        host.end(true);
        ASSERT_TRUE(statuses.waitForItem(1));
    }
    const auto seen = statuses.snapshot();
    EXPECT_TRUE(seen == std::vector<int>({2, 3, 4, 1}) || seen == std::vector<int>({2, 3, 4, 4, 1}))
        << ::testing::PrintToString(seen);
#else
    // Shut down behind the loop's back, as only a stop would: accept fails now and for ever.
    const int listener = listenerOn(kLinkPort);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::shutdown(listener, SHUT_RDWR), 0);
    ASSERT_TRUE(statuses.waitForItem(1));
    loop.reset();
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 3, 4, 1}));
#endif
}

#ifdef _WIN32
TEST_F(LoopTest, TheHostEndingItsOwnWinsockUseLeavesTheLinkUp)
{
    start();
    Peer peer = connectAndWait(2);
    HostWinsock host(loop);
    host.end(false);
    ASSERT_EQ(host.ended, 1);

    peer.send(kFrameA);
    ASSERT_TRUE(bodies.waitFor(1));
    loop->send(chars(bytes({2, 1})));
    EXPECT_EQ(peer.readFrame(), bytes({2, 1}));
    peer.close();
    Peer next = connectAndWait(4);
    next.send(kFrameB);
    ASSERT_TRUE(bodies.waitFor(2));
    EXPECT_EQ(statuses.snapshot(), std::vector<int>({2, 3, 4, 3}));
}
#endif
