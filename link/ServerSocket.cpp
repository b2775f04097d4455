/*
 * Wraps the link's listening TCP socket, whose descriptor sits in an atomic int so that the stop
 * sequence on another thread can wake or close it while the server thread blocks in accept.
 * Construction opens the socket and sets its address option, then bind, listen and repeated accept
 * calls follow; every failure throws a SocketError carrying the error number.
 */
#include "link/ServerSocket.h"

#include "link/ClientSocket.h"
#include "link/DebugLog.h"
#include "link/SocketPlatform.h"

#include <cstdint>
#include <cstring>
#include <exception>

namespace Quorvanta {

ServerSocket::ServerSocket()
    : fd(-1)
{
    const int s = net::openStreamSocket();
    if (s < 0)
        throw net::failure("Failed to create Socket: ", net::lastError());

    // On Windows SO_REUSEADDR would let another process take the port over while we listen.
#ifdef _WIN32
    const int option = SO_EXCLUSIVEADDRUSE;
#else
    const int option = SO_REUSEADDR;
#endif
    const std::int32_t on = 1;
    // The option is set before bind, where it takes effect; on failure the descriptor is closed
    // here, since fd is not yet set and a throwing constructor runs no destructor.
    if (::setsockopt(net::toNative(s), SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
        // Read before closing, which could overwrite the error number.
        const int error = net::lastError();
        net::closeNative(s);
        throw net::failure("Failed to setsockopt: ", error);
    }
    fd.store(s);
}

ServerSocket::~ServerSocket()
{
    // A destructor must not throw, so a failed close is only logged.
    try {
        close();
        debugLog("Closed server socket");
    } catch (const std::exception& e) {
        debugLog(e.what());
    }
}

void ServerSocket::bind(int port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(net::toNative(fd.load()), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw net::failure("Failed to bind socket: ", net::lastError());
}

void ServerSocket::listen()
{
    if (::listen(net::toNative(fd.load()), 5) != 0)
        throw net::failure("Failed to listen socket: ", net::lastError());
}

std::shared_ptr<ClientSocket> ServerSocket::accept()
{
    // Retries only when a signal interrupted the call, which never happens on Windows.
    for (;;) {
        const int client = net::acceptConnection(fd.load());
        if (client >= 0)
            return std::make_shared<ClientSocket>(client);
        const int error = net::lastError();
        if (!net::interrupted(error))
            throw net::failure("Failed to accept connection: ", error);
    }
}

void ServerSocket::wakeAccept()
{
    if (net::kOnlyCloseWakes) {
        close();
        return;
    }
    // On a listening socket shutdown makes accept fail at once, now and later, while the
    // descriptor stays ours until the server thread has let go of it.
    const int s = fd.load();
    // A descriptor already closed (-1) leaves nothing to wake.
    if (s >= 0 && ::shutdown(net::toNative(s), net::kShutdownBoth) != 0)
        throw net::failure("Failed to shutdown server socket: ", net::lastError());
}

void ServerSocket::close()
{
    net::closeHeld(fd, "Failed to close server socket: ");
}

} // namespace Quorvanta
