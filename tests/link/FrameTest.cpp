// The frame layer over a real loopback connection on an ephemeral port.

#include "TestPeer.h"

#include "link/ClientSocket.h"
#include "link/ServerSocket.h"
#include "link/SocketPlatform.h"

#ifndef _WIN32
#  include <netinet/tcp.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <variant>

using namespace test;
using Quorvanta::ClientSocket;
using Quorvanta::ServerSocket;

namespace {

// Byte i is (i * 7 + 1) cut to 8 bits, so indexes 0, 1, 2 give 1, 8, 15. The bytes vary along the
// buffer, which means a dropped, doubled or reordered byte changes the comparison.
Bytes pattern(std::size_t size)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(i * 7 + 1);
    return out;
}

// Runs one receive and turns its outcome into text: the exception message if it throws, otherwise
// the marker "(no error)", and any body received is discarded. This lets the table compare errors
// as strings, and lets a reader thread record its result without an exception escaping the thread.
std::string errorOf(ClientSocket& socket)
{
    try {
        socket.receive();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// What the peer sends before it closes, and what each receive then gives: a body or an error.
struct ReceiveCase
{
    const char* name;
    Bytes sent;
    // Checked in order against successive receives on one socket: a Bytes entry is the body
    // expected, a string entry the exception message expected.
    std::vector<std::variant<Bytes, std::string>> outcomes;
};

} // namespace

TEST(Frame, ReceiveTakesTheBodyAfterABigEndianLengthAndReportsEveryWayAFrameCanFail)
{
    // The length prefix is four bytes, big-endian: {0,0,1,0x2C} is 256 + 44 = 300. A zero prefix
    // is reported as the peer closing, so the frame after it is never delivered. Short reads name
    // the requested and received counts. {0,0x10,0,1} is 0x100001 = 1048577, one over the 1048576
    // limit, and it fails with no body sent, so the error comes from the length alone.
    const std::vector<ReceiveCase> cases = {
        {"three body bytes", bytes({0, 0, 0, 3, 0x61, 0x62, 0x63}),
         {bytes({0x61, 0x62, 0x63}), std::string("Socket closed by client")}},
        {"0x12C announces 300 bytes", bytes({0, 0, 1, 0x2C}) + pattern(300), {pattern(300)}},
        {"two frames back to back", bytes({0, 0, 0, 1, 5, 0, 0, 0, 2, 8, 1}), {bytes({5}), bytes({8, 1})}},
        {"zero length ends the connection", bytes({0, 0, 0, 0, 0, 0, 0, 1, 5}),
         {std::string("Socket closed by client")}},
        {"closed between frames", bytes({}), {std::string("Socket closed by client")}},
        {"closed inside the length", bytes({0, 0}), {std::string("Try to receive 4 bytes, but received 2 bytes")}},
        {"closed inside the body", bytes({0, 0, 0, 10, 1, 2, 3, 4}),
         {std::string("Try to receive 10 bytes, but received 4 bytes")}},
        {"one byte over the limit", bytes({0, 0x10, 0, 1}),
         {std::string("Frame too long: 1048577 bytes announced, at most 1048576 bytes allowed")}},
        {"largest announced length", bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         {std::string("Frame too long: 4294967295 bytes announced, at most 1048576 bytes allowed")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection per case keeps leftover bytes or a failed read in one case from
        // reaching the next.
        Pair pair = connectedPair();
        ClientSocket socket(pair.accepted);
        // The peer writes everything and closes before any receive, so the socket sees the bytes
        // followed by end of stream; the truncated cases depend on that close to end their reads.
        pair.peer.send(c.sent);
        pair.peer.close();
        for (const auto& expected : c.outcomes) {
            if (auto body = std::get_if<Bytes>(&expected))
                EXPECT_EQ(socket.receive(), chars(*body));
            else
                EXPECT_EQ(errorOf(socket), std::get<std::string>(expected));
        }
    }
}

TEST(Frame, ReceiveAcceptsABodyOfExactlyTheLimit)
{
    Pair pair = connectedPair();
    ClientSocket socket(pair.accepted);
    // Exactly 1024 * 1024 bytes, announced by {0,0x10,0,0} = 0x100000, which is the largest length
    // the limit admits.
    const Bytes body = pattern(1024 * 1024);
    // The megabyte is written from another thread because it can exceed the socket buffers;
    // sending it on this thread could block until the receive below runs, which would never
    // happen.
    std::thread writer([&] { pair.peer.send(bytes({0, 0x10, 0, 0}) + body); });
    EXPECT_EQ(socket.receive(), chars(body));
    writer.join();
}

TEST(Frame, SendWritesTheLengthBigEndianThenTheBody)
{
    Pair pair = connectedPair();
    ClientSocket socket(pair.accepted);

    // An empty body still yields a frame: four zero length bytes and nothing after them.
    socket.send({});
    EXPECT_EQ(pair.peer.read(4), bytes({0, 0, 0, 0}));

    socket.send(chars(pattern(300)));
    EXPECT_EQ(pair.peer.read(4), bytes({0, 0, 1, 0x2C}));
    EXPECT_EQ(pair.peer.read(300), pattern(300));
}

TEST(Frame, FramesFromSeveralThreadsStayWholeAndInOrderPerThread)
{
    Pair pair = connectedPair();
    ClientSocket socket(pair.accepted);
    constexpr int kThreads = 4;
    constexpr int kFrames = 400;

    // Body: thread id, sequence number (2 bytes), then `size` copies of the thread id.
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&socket, t] {
            for (int i = 0; i < kFrames; ++i) {
                // The size is 3 + (i * 37) % 2000, so bodies run from 3 to 2002 bytes and frames
                // of many lengths interleave. Byte 0 holds the thread id because the whole vector
                // starts filled with t.
                std::vector<char> body(3 + static_cast<std::size_t>((i * 37) % 2000), static_cast<char>(t));
                // The sequence number goes into bytes 1 and 2, big-endian; 400 frames fit in these
                // 16 bits.
                body[1] = static_cast<char>(i >> 8);
                body[2] = static_cast<char>(i & 0xFF);
                // All four threads share one ClientSocket with no lock of their own, so this test
                // passes only if each send writes its length and body without another thread's
                // bytes landing between them.
                socket.send(std::move(body));
            }
        });

    // Indexing a missing key inserts 0, so next[t] starts at 0 and counts the frames already seen
    // from thread t.
    std::map<int, int> next;
    for (int n = 0; n < kThreads * kFrames; ++n) {
        auto body = pair.peer.readFrame();
        ASSERT_TRUE(body.has_value());
        ASSERT_GE(body->size(), 3u);
        const int t = (*body)[0];
        const int i = ((*body)[1] << 8) | (*body)[2];
        // The expected size is recomputed from the sequence number, so a frame cut short or merged
        // with another fails here even if its header parsed.
        ASSERT_EQ(body->size(), 3 + static_cast<std::size_t>((i * 37) % 2000));
        for (std::size_t k = 3; k < body->size(); ++k)
            ASSERT_EQ((*body)[k], t);
        // Threads may interleave in any order, but each thread's own frames must arrive numbered
        // 0, 1, 2 and so on.
        EXPECT_EQ(i, next[t]++);
    }
    // Joining only after every frame has been read keeps the senders from blocking forever on full
    // socket buffers.
    for (auto& s : senders)
        s.join();
}

TEST(Frame, SendAfterThePeerHasGoneFailsWithoutKillingTheProcess)
{
    Pair pair = connectedPair();
    ClientSocket socket(pair.accepted);
    pair.peer.close();
    // The first writes may still be buffered; once the peer's reset is in, a write must fail
    // with an exception, not kill the process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    EXPECT_THROW(
        {
            while (std::chrono::steady_clock::now() < deadline)
                socket.send(chars(pattern(1000)));
        },
        std::runtime_error);
}

TEST(Frame, ShutdownWakesABlockedReceive)
{
    Pair pair = connectedPair();
    auto socket = std::make_shared<ClientSocket>(pair.accepted);
    // The reader takes one frame, then receives again: the interrupt finds it blocked there (or
    // on its way), and that receive must end with an error.
    std::promise<void> firstTaken;
    std::string first, error;
    std::thread reader([&] {
        first = errorOf(*socket);
        firstTaken.set_value();
        error = errorOf(*socket);
    });
    // One frame with a single body byte, which satisfies the first receive.
    pair.peer.send(bytes({0, 0, 0, 1, 0x61}));
    firstTaken.get_future().wait();
    socket->interrupt();
    reader.join();
    EXPECT_EQ(first, "(no error)");
    // Only the presence of an error message is checked, not its wording.
    EXPECT_FALSE(error.empty());
    // The interrupt must also be visible on the wire: the peer sees the connection close.
    EXPECT_TRUE(pair.peer.seesClose());
}

TEST(Frame, ClosingTwiceIsHarmlessAndANegativeDescriptorIsRefused)
{
    Pair pair = connectedPair();
    ClientSocket client(pair.accepted);
    client.close();
    EXPECT_NO_THROW(client.close());
    // After close both socket kinds report -1 as their handle.
    EXPECT_EQ(client.nativeHandle(), -1);

    ServerSocket server;
    server.close();
    EXPECT_NO_THROW(server.close());
    EXPECT_EQ(server.nativeHandle(), -1);

    try {
        // A negative descriptor is refused in the constructor itself, with exactly the message
        // checked below.
        ClientSocket invalid(-1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid socket file descriptor");
    }
}

TEST(Listener, BindsToLoopbackOnly)
{
    ServerSocket server;
    // Port 0 lets the system choose a free ephemeral port.
    server.bind(0);
    server.listen();
    EXPECT_TRUE(boundToLoopback(server.nativeHandle()));
}

TEST(Listener, ConnectionsAreNotInheritedAndSendWithoutDelay)
{
    ServerSocket server;
    server.bind(0);
    server.listen();
    // Both the listening socket and the accepted one are checked, because each is a separate
    // descriptor.
    EXPECT_FALSE(Quorvanta::net::inheritable(server.nativeHandle()));
    Peer peer = Peer::connect(localPort(server.nativeHandle()));
    auto client = server.accept();
    EXPECT_FALSE(Quorvanta::net::inheritable(client->nativeHandle()));
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    // The char* cast matches the Windows getsockopt signature and converts to void* on POSIX.
    ASSERT_EQ(getsockopt(Quorvanta::net::toNative(client->nativeHandle()), IPPROTO_TCP, TCP_NODELAY,
                         reinterpret_cast<char*>(&noDelay), &size), 0);
    // Any nonzero value means the option is set.
    EXPECT_NE(noDelay, 0);
}

TEST(Listener, ARefusedBindNamesTheErrorNumberAndItsText)
{
    // The occupant holds a port so that the bind below is refused.
    RawListener occupant(0);
    ServerSocket server;
    try {
        server.bind(occupant.port());
        FAIL() << "bind succeeded on a port in use";
    } catch (const std::runtime_error& e) {
#ifdef _WIN32
        // On Windows only the prefix with the error code is compared; elsewhere the whole message,
        // errno value and strerror text, must match.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to bind socket: 10048 - ", 0), 0u) << e.what();
#else
        EXPECT_EQ(std::string(e.what()),
                  "Failed to bind socket: " + std::to_string(EADDRINUSE) + " - " + std::strerror(EADDRINUSE));
#endif
    }
}

TEST(Listener, AcceptFailsOnceWoken)
{
    auto server = std::make_shared<ServerSocket>();
    server->bind(0);
    server->listen();
    // The acceptor takes one connection, then accepts again: the wake finds it blocked there (or
    // on its way), and that accept must fail.
    std::promise<void> firstTaken;
    // Tells the catch block whether the promise is already set. Setting it twice would throw
    // std::future_error, and leaving it unset after a failed first accept would leave the main
    // thread waiting forever.
    bool tookFirst = false;
    std::string error;
    std::thread acceptor([&] {
        try {
            auto first = server->accept();
            tookFirst = true;
            firstTaken.set_value();
            server->accept();
        } catch (const std::exception& e) {
            error = e.what();
            if (!tookFirst)
                firstTaken.set_value();
        }
    });
    // This connection is the one the first accept takes.
    Peer peer = Peer::connect(localPort(server->nativeHandle()));
    firstTaken.get_future().wait();
    server->wakeAccept();
    acceptor.join();
    EXPECT_TRUE(tookFirst) << error;
    // rfind with position 0 returning 0 is a prefix test.
    EXPECT_EQ(error.rfind("Failed to accept connection: ", 0), 0u) << error;
}
