#pragma once

#include <atomic>
#include <memory>

namespace Quorvanta {

class ClientSocket;

// The listening TCP socket of the link. Failures throw std::runtime_error with the call's
// prefix, the error number and its text.
class ServerSocket
{
public:
    // Creates an IPv4 stream socket with address reuse (exclusive use on Windows).
    ServerSocket();
    ~ServerSocket();

    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    // Binds to the port on 127.0.0.1: the companion runs on the same machine, and nothing
    // else should be able to drive MIDI into the host. Port 0 picks a free one (tests).
    void bind(int port);
    void listen();

    // Blocks until a client connects. Server thread.
    std::shared_ptr<ClientSocket> accept();

    // Makes a blocked or later accept fail. Any thread (the stop sequence).
    void wakeAccept();

    // Closing twice is harmless; a failed close leaves the descriptor for the next try.
    void close();

    int nativeHandle() const { return fd.load(); }

private:
    std::atomic<int> fd;
};

} // namespace Quorvanta
