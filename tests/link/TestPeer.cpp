#include "TestPeer.h"

#include "link/SocketPlatform.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace test {

using Quorvanta::net::fromNative;
using Quorvanta::net::toNative;

// Each int keeps only its low byte, so bytes({0x1FF}) gives {0xFF}.
Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

// a is taken by value, so the caller's vector is untouched and the joined copy is returned.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<char> chars(const Bytes& b)
{
    return std::vector<char>(b.begin(), b.end());
}

// Each byte becomes two uppercase hex digits and a space, so {0x0A, 0xFF} gives "0A FF " with a
// trailing space; four chars hold those three plus the terminator.
std::string hex(const Bytes& b)
{
    std::string out;
    char buffer[4];
    for (unsigned char c : b) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    return out;
}

namespace {

// Windows takes a DWORD of milliseconds and POSIX a timeval, so 1500 ms becomes tv_sec 1 and
// tv_usec 500000.
void setReceiveTimeout(int fd, std::chrono::milliseconds timeout)
{
#ifdef _WIN32
    DWORD ms = static_cast<DWORD>(timeout.count());
    setsockopt(toNative(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
#else
    timeval tv{};
    tv.tv_sec = static_cast<long>(timeout.count() / 1000);
    tv.tv_usec = static_cast<long>((timeout.count() % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
#endif
}

sockaddr_in loopback(int port)
{
    sockaddr_in address;
    // Zeroing first clears sin_zero; port and address are then stored in network byte order.
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

Peer::~Peer()
{
    close();
}

// The source is left at -1, so only one destructor closes the descriptor.
Peer::Peer(Peer&& other) noexcept
    : fd(other.fd)
{
    other.fd = -1;
}

Peer& Peer::operator=(Peer&& other) noexcept
{
    if (this != &other) {
        close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

// A failed socket is closed and a fresh one made for each try, 10 ms apart; the deadline is
// checked only after a failure, so even zero patience makes one attempt.
Peer Peer::connect(int port, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        Peer peer;
        peer.fd = fromNative(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address = loopback(port);
        if (::connect(toNative(peer.fd), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return peer;
        peer.close();
        if (std::chrono::steady_clock::now() > deadline)
            return peer;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Peer::send(const Bytes& data)
{
    std::size_t sent = 0;
    // send may take fewer bytes than asked, so the loop resumes at offset sent; a zero or negative
    // result throws.
    while (sent < data.size()) {
        const auto n = ::send(toNative(fd), reinterpret_cast<const char*>(data.data()) + sent,
                              static_cast<int>(data.size() - sent), Quorvanta::net::kSendFlags);
        if (n <= 0)
            throw std::runtime_error("peer send failed");
        sent += static_cast<std::size_t>(n);
    }
}

// The timeout bounds each recv, not the whole read, so a slow trickle can take longer; on close,
// error or timeout the partial bytes are dropped.
std::optional<Bytes> Peer::read(std::size_t n, std::chrono::milliseconds timeout)
{
    setReceiveTimeout(fd, timeout);
    Bytes out(n);
    std::size_t got = 0;
    while (got < n) {
        const auto r = ::recv(toNative(fd), reinterpret_cast<char*>(out.data()) + got, static_cast<int>(n - got), 0);
        if (r <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(r);
    }
    return out;
}

std::optional<Bytes> Peer::readFrame(std::chrono::milliseconds timeout)
{
    auto header = read(4, timeout);
    if (!header)
        return std::nullopt;
    // The length is big-endian: a header 00 00 01 02 gives 258.
    const std::size_t length = (std::size_t((*header)[0]) << 24) | (std::size_t((*header)[1]) << 16)
                               | (std::size_t((*header)[2]) << 8) | std::size_t((*header)[3]);
    if (length == 0)
        return Bytes{};
    return read(length, timeout);
}

// Bytes that still arrive are read and discarded one at a time; end of stream or any error but a
// timeout counts as closed.
bool Peer::seesClose(std::chrono::milliseconds timeout)
{
    setReceiveTimeout(fd, timeout);
    char c;
    for (;;) {
        const auto r = ::recv(toNative(fd), &c, 1, 0);
        if (r == 0)
            return true;
        if (r < 0) {
#ifdef _WIN32
            return WSAGetLastError() != WSAETIMEDOUT;
#else
            return errno != EAGAIN && errno != EWOULDBLOCK;
#endif
        }
    }
}

void Peer::shrinkReceiveBuffer()
{
    const int size = 4096;
    // The system may adjust the requested size; the result is not checked.
    setsockopt(toNative(fd), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
}

void Peer::close()
{
    // fd is left at -1, so a second call or the destructor does nothing more.
    if (fd >= 0)
        Quorvanta::net::closeNative(fd);
    fd = -1;
}

// Port 0 lets the system choose, so boundPort is read back afterwards for port() to report.
RawListener::RawListener(int port)
{
    fd = fromNative(::socket(AF_INET, SOCK_STREAM, 0));
    // Reuse only lets it bind past connections of earlier tests in TIME_WAIT; a listening
    // socket still cannot be shared.
    const int on = 1;
    setsockopt(toNative(fd), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in address = loopback(port);
    if (::bind(toNative(fd), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(toNative(fd), 5) != 0)
        throw std::runtime_error("could not occupy the port");
    boundPort = localPort(fd);
}

RawListener::~RawListener()
{
    Quorvanta::net::closeNative(fd);
}

int RawListener::acceptOne()
{
    // Blocks until a connection is queued; the descriptor returned belongs to the caller, not the
    // listener.
    return fromNative(::accept(toNative(fd), nullptr, nullptr));
}

Pair connectedPair()
{
    // The connection completes in the backlog before acceptOne runs, so one thread suffices; the
    // listener closes on return while both ends stay open.
    RawListener listener(0);
    Pair pair;
    pair.peer = Peer::connect(listener.port());
    if (!pair.peer.connected())
        throw std::runtime_error("could not connect the pair");
    pair.accepted = listener.acceptOne();
    return pair;
}

int localPort(int fd)
{
    sockaddr_in address;
    socklen_t size = sizeof address;
    std::memset(&address, 0, sizeof address);
    // The result is unchecked; on failure the zeroed address yields port 0.
    getsockname(toNative(fd), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

bool boundToLoopback(int fd)
{
    sockaddr_in address;
    socklen_t size = sizeof address;
    std::memset(&address, 0, sizeof address);
    getsockname(toNative(fd), reinterpret_cast<sockaddr*>(&address), &size);
    return address.sin_family == AF_INET && address.sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

} // namespace test
