#pragma once

// A plain TCP peer for the link's tests, written against the socket API directly so that it
// checks the link rather than reusing it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<unsigned char>;

Bytes bytes(std::initializer_list<int> values);
Bytes operator+(Bytes a, const Bytes& b);
std::vector<char> chars(const Bytes& b);
std::string hex(const Bytes& b);

constexpr int kLinkPort = 12345;

class Peer
{
public:
    Peer() = default;
    ~Peer();
    Peer(Peer&& other) noexcept;
    Peer& operator=(Peer&& other) noexcept;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Connects to 127.0.0.1:port, retrying until the deadline.
    static Peer connect(int port, std::chrono::milliseconds patience = std::chrono::seconds(10));

    bool connected() const { return fd >= 0; }
    void send(const Bytes& data);
    // Reads exactly n bytes; nullopt on close, error or when nothing arrives for `timeout`.
    std::optional<Bytes> read(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads one frame and returns its body.
    std::optional<Bytes> readFrame(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server closes the connection (end of stream or reset) within the timeout.
    bool seesClose(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void shrinkReceiveBuffer();
    void close();

    int fd = -1;
};

// A raw listening socket on 127.0.0.1: occupies a port, or serves as the
// accepting end of a connected pair.
class RawListener
{
public:
    explicit RawListener(int port);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;
    int port() const { return boundPort; }
    int acceptOne();

private:
    int fd = -1;
    int boundPort = 0;
};

// A connected pair on an ephemeral port: the accepted descriptor (for ClientSocket) and the
// peer that talks to it.
struct Pair
{
    int accepted = -1;
    Peer peer;
};
Pair connectedPair();

// Port of the socket's local address, and whether that address is 127.0.0.1.
int localPort(int fd);
bool boundToLoopback(int fd);

} // namespace test
