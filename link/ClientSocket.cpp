/*
 * Frames one accepted connection over the platform socket layer. receive reads a 4-byte length
 * header and then exactly that many body bytes through receiveAll, which retries interrupted reads
 * and stops at the peer's close. The send methods go through the free function sendAll with
 * sendMutex held, so frames from different threads never interleave. Other threads reach the
 * descriptor through the atomic fd, and the destructor closes it while swallowing errors.
 */
#include "link/ClientSocket.h"

#include "link/DebugLog.h"
#include "link/Frame.h"
#include "link/SocketPlatform.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <stdexcept>
#include <string>

namespace Quorvanta {

namespace {

// Builds the error for a stream that ended inside a header or body, e.g. "Try to receive 4 bytes,
// but received 2 bytes".
std::runtime_error shortRead(std::uint64_t expected, std::uint64_t received)
{
    return std::runtime_error("Try to receive " + std::to_string(expected) + " bytes, but received "
                              + std::to_string(received) + " bytes");
}

} // namespace

ClientSocket::ClientSocket(int descriptor)
    : fd(descriptor)
{
    if (descriptor < 0)
        throw std::runtime_error("Invalid socket file descriptor");
}

ClientSocket::~ClientSocket()
{
    // Errors are logged rather than thrown, since an exception leaving a destructor would end the
    // program.
    try {
        close();
        debugLog("Closed client socket");
    } catch (const std::exception& e) {
        debugLog(e.what());
    }
}

std::size_t ClientSocket::receiveAll(char* data, std::size_t size, const char* failurePrefix)
{
    // MSG_WAITALL still returns early on a signal or at the peer's close; the loop tells the two
    // apart, so that a signal never looks like a short frame.
    std::size_t received = 0;
    while (received < size) {
        // Each recv asks for at most INT_MAX bytes so the count fits the int passed to it; larger
        // sizes take several turns of the loop.
        const int chunk = static_cast<int>(std::min<std::size_t>(size - received, INT_MAX));
        const auto n = ::recv(net::toNative(fd.load()), data + received, chunk, MSG_WAITALL);
        if (n < 0) {
            const int error = net::lastError();
            if (net::interrupted(error))
                continue;
            throw net::failure(failurePrefix, error);
        }
        // Zero bytes means the peer closed; callers compare the returned count with size to tell a
        // clean close (0) from a truncated frame.
        if (n == 0)
            break;
        received += static_cast<std::size_t>(n);
    }
    return received;
}

std::vector<char> ClientSocket::receive()
{
    unsigned char header[kFrameHeaderSize];
    const std::size_t got = receiveAll(reinterpret_cast<char*>(header), sizeof header, "Failed to receive data: ");
    // No header byte at all is an orderly close between frames; a partial header is a short read.
    if (got == 0)
        throw std::runtime_error("Socket closed by client");
    if (got < sizeof header)
        throw shortRead(sizeof header, got);

    // Example: header bytes 00 00 01 00 give 256, so 256 body bytes are read next.
    const std::uint32_t length = readFrameLength(header);
    if (length > kMaxFrameLength)
        throw std::runtime_error("Frame too long: " + std::to_string(length) + " bytes announced, at most "
                                 + std::to_string(kMaxFrameLength) + " bytes allowed");
    // A zero-length frame carries no type byte and ends the connection like a close.
    if (length == 0)
        throw std::runtime_error("Socket closed by client");

    // Allocated only after the length passed the kMaxFrameLength check, so one frame takes at most
    // 1 MiB.
    std::vector<char> body(length);
    const std::size_t bodyGot = receiveAll(body.data(), length, "Failed to receive body data: ");
    if (bodyGot == 0)
        throw std::runtime_error("Socket closed by client");
    if (bodyGot < length)
        throw shortRead(length, bodyGot);
    return body;
}

void ClientSocket::send(std::vector<char> body)
{
    // Held across both writes so that another thread's frame cannot land between this header and
    // its body.
    std::lock_guard<std::mutex> lock(sendMutex);
    unsigned char header[kFrameHeaderSize];
    writeFrameLength(static_cast<std::uint32_t>(body.size()), header);
    sendAll(fd.load(), reinterpret_cast<const char*>(header), sizeof header);
    sendAll(fd.load(), body.data(), body.size());
}

void ClientSocket::sendFrames(const char* data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(sendMutex);
    sendAll(fd.load(), data, size);
}

void ClientSocket::shutdown()
{
    if (::shutdown(net::toNative(fd.load()), net::kShutdownBoth) != 0)
        throw net::failure("Failed to shutdown client socket: ", net::lastError());
}

void ClientSocket::interrupt() noexcept
{
    try {
        shutdown();
    } catch (const std::exception& e) {
        debugLog(e.what());
    }
    if (net::kOnlyCloseWakes) {
        try {
            close();
        } catch (const std::exception& e) {
            debugLog(e.what());
        }
    }
}

void ClientSocket::close()
{
    net::closeHeld(fd, "Failed to close client socket: ");
}

void sendAll(int fd, const char* data, std::uint64_t size)
{
    std::uint64_t written = 0;
    while (written < size) {
        const int chunk = static_cast<int>(std::min<std::uint64_t>(size - written, INT_MAX));
        const auto n = ::send(net::toNative(fd), data + written, chunk, net::kSendFlags);
        // A send interrupted by a signal is retried with the same chunk; any other negative result
        // falls through to the failure below.
        if (n < 0 && net::interrupted(net::lastError()))
            continue;
        // A write that makes no progress would repeat for ever; treat it as a failure.
        if (n <= 0)
            throw std::runtime_error("Failed to send data");
        written += static_cast<std::uint64_t>(n);
    }
}

} // namespace Quorvanta
