// Many starts and stops, clients coming and going at random moments, several threads sending
// while connections end, callbacks emptied while they are called. Bounded in count and time.

#include "StatusLog.h"
#include "TestPeer.h"

#include "link/Server.h"
#include "link/ServerLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace test;
using Quorvanta::Server;
using Quorvanta::ServerLoop;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// A loop's reports: 2, then 3-4 pairs and single 4s, then possibly 1.
bool wellFormed(const std::vector<int>& s)
{
    // Every well-formed sequence starts with 2.
    if (s.empty() || s[0] != 2)
        return false;
    // True while a 3 has no matching 4 yet. The loop fails on a second 3, on any unknown value,
    // and on a 1 that is not last or arrives while connected. For example, {2,3,4,4,1} passes,
    // while {2,3,3} and {2,1,4} fail.
    bool connected = false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == 3 && !connected)
            connected = true;
        else if (s[i] == 4)
            connected = false;
        else if (s[i] == 1 && i + 1 == s.size() && !connected)
            return true;
        else
            return false;
    }
    // Also reached for {2} and for a sequence that ends still connected, such as {2,3}.
    return true;
}

} // namespace

TEST(Stress, StartAndStopWhileClientsConnectAtRandomMoments)
{
    std::atomic<bool> running{true};
    // Connects over and over, sends a small frame about half the time, then sleeps up to 2 ms. A
    // send that throws because the loop has already closed is ignored.
    std::thread clients([&] {
        std::mt19937 random(1);
        while (running) {
            Peer peer = Peer::connect(kLinkPort, milliseconds(0));
            if (peer.connected() && random() % 2)
                try {
                    peer.send(bytes({0, 0, 0, 2, 5, 1}));
                } catch (const std::exception&) {
                }
            std::this_thread::sleep_for(microseconds(random() % 2000));
        }
    });

    // Fixed seeds repeat the same sleep lengths on each run, though thread timing still varies.
    std::mt19937 random(2);
    for (int i = 0; i < 150; ++i) {
        StatusLog log;
        {
            // Destroyed at the end of the block after up to 5 ms, so the stop falls at a random
            // stage of the loop's life.
            ServerLoop loop(kLinkPort, [&](ServerStatus s) { log.add(s); }, [](std::vector<char>) {});
            std::this_thread::sleep_for(microseconds(random() % 5000));
        }
        const auto seen = log.snapshot();
        // Checked only after the loop is destroyed, so its reports are complete.
        ASSERT_TRUE(wellFormed(seen)) << "iteration " << i;
    }
    running = false;
    clients.join();
}

TEST(Stress, SeveralThreadsSendWhileConnectionsEnd)
{
    Server server;
    StatusLog statuses;
    server.onServerStatusChange = [&](ServerStatus s) { statuses.add(s); };
    server.start();
    ASSERT_TRUE(statuses.waitFor(1));

    // Each thread sends its own message with a payload that identifies it, in a fixed order.
    std::atomic<bool> sending{true};
    std::vector<std::thread> senders;
    // Four senders, one message type each. Tempo and chord have fixed payloads that are checked
    // byte for byte below.
    senders.emplace_back([&] {
        while (sending)
            server.sendTempo(120.0);
    });
    senders.emplace_back([&] {
        while (sending)
            server.sendChord(60, 48, 0x148);
    });
    senders.emplace_back([&] {
        Quorvanta::TransportInfo info;
        while (sending) {
            server.sendPositionChange(info);
            // Raising systemTime on every send lets the reader check that this thread's frames
            // arrive in order.
            ++info.systemTime;
        }
    });
    senders.emplace_back([&] {
        Quorvanta::TransportInfo info;
        info.tempo = 90.0;
        while (sending)
            server.sendPlayingState(true, info);
    });

    // Body size by type byte: 9 is type plus a double, 5 is type plus two notes and a two-byte
    // mask, 35 is type plus snapshot, and 36 adds the playing flag.
    const std::map<int, std::size_t> sizes = {{2, 9}, {4, 5}, {12, 35}, {3, 36}};
    std::mt19937 random(3);
    for (int round = 0; round < 30; ++round) {
        Peer peer = Peer::connect(kLinkPort);
        ASSERT_TRUE(peer.connected());
        // Reset on each round, since a new connection gets none of the old one's frames.
        std::int64_t lastTime = -1;
        // Reads for 0 to 39 ms and then closes, so connections end while all four senders are
        // busy.
        const auto until = std::chrono::steady_clock::now() + milliseconds(random() % 40);
        while (std::chrono::steady_clock::now() < until) {
            auto body = peer.readFrame();
            ASSERT_TRUE(body.has_value());
            ASSERT_FALSE(body->empty());
            const int type = (*body)[0];
            ASSERT_TRUE(sizes.count(type)) << "type " << type;
            ASSERT_EQ(body->size(), sizes.at(type));
            if (type == 2) {
                ASSERT_EQ(*body, bytes({2, 0, 0, 0, 0, 0, 0, 0x5E, 0x40}));
            }
            if (type == 4) {
                ASSERT_EQ(*body, bytes({4, 0x3C, 0x30, 0x01, 0x48}));
            }
            if (type == 12) {
                // One thread's frames in order; whole ones dropped at most.
                std::int64_t time = 0;
                // Bytes 27 to 34 are the last eight of the snapshot, the systemTime field,
                // assembled little-endian from the top byte down.
                for (int k = 34; k >= 27; --k)
                    time = (time << 8) | (*body)[static_cast<std::size_t>(k)];
                // Strictly greater, so a repeated or older frame fails, while gaps left by dropped
                // frames pass.
                ASSERT_GT(time, lastTime);
                lastTime = time;
            }
        }
        peer.close();
    }
    // Stopped while the senders still run, so their calls overlap the shutdown and continue after
    // it.
    server.stop();
    sending = false;
    for (auto& s : senders)
        s.join();
    EXPECT_TRUE(wellFormed(statuses.snapshot()));
}

TEST(Stress, CallbacksEmptiedAndRefilledWhileTheServerThreadCallsThem)
{
    Server server;
    std::atomic<int> calls{0};
    StatusLog statuses;
    server.onServerStatusChange = [&](ServerStatus s) { statuses.add(s); };
    server.onReceiveEvent = [&](Quorvanta::Event) { ++calls; };
    server.start();
    Peer peer = Peer::connect(kLinkPort);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(statuses.waitFor(2));

    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        Bytes frames;
        for (int i = 0; i < 64; ++i)
            frames = frames + bytes({0, 0, 0, 0x0C, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x90, 60, 100});
        try {
            while (flooding)
                peer.send(frames);
        } catch (const std::exception&) {
        }
    });
    // Bounded in count, and in time for a crowded machine, where each yield may wait a while.
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Swaps the callback between empty and set while the server thread is calling it; events that
    // arrive while it is empty are dropped.
    for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < busyUntil; ++i) {
        server.onReceiveEvent = nullptr;
        std::this_thread::yield();
        server.onReceiveEvent = [&](Quorvanta::Event) { ++calls; };
    }
    // Left set, it is called again: however the threads took turns above, the events go on.
    const int callsBefore = calls;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With the callback left set, calls must rise again within ten seconds.
    while (calls == callsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GT(calls.load(), callsBefore);
    // The owner's order at termination: empty some callbacks, then stop.
    server.onServerStatusChange = nullptr;
    server.onReceiveEvent = nullptr;
    // Comes after the callbacks are emptied, in the order an owner would use at termination.
    server.stop();
    flooding = false;
    flood.join();
}
