#include "link/SocketPlatform.h"

#include <cerrno>
#include <cstring>
#ifndef _WIN32
#  include <fcntl.h>
#  include <netinet/tcp.h>
#endif

namespace Quorvanta {
namespace net {

namespace {
// Transport reports are small and time-critical: waiting for the peer's delayed
// acknowledgement (Nagle) could hold one back by tens of milliseconds. Best effort.
int sendPromptly(int fd)
{
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(toNative(fd), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    return fd;
}
} // namespace

#ifdef _WIN32

int lastError()
{
    return WSAGetLastError();
}

bool interrupted(int)
{
    return false;
}

std::string errorText(int error)
{
    char buffer[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(error), 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "Winsock error " + std::to_string(error);
    return text;
}

int closeNative(int fd)
{
    return closesocket(toNative(fd)) == 0 ? 0 : -1;
}

namespace {
int notInherited(Native s)
{
    if (s != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return fromNative(s);
}
} // namespace

int openStreamSocket()
{
    // Overlapped as socket() makes it: calls still block, and a send on one thread does not wait
    // for a recv blocked on another, as it would on a socket made for synchronous I/O.
    return fromNative(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}

int acceptConnection(int listener)
{
    // An accepted socket does not take the listener's no-inherit flag along (not under Wine).
    return sendPromptly(notInherited(::accept(toNative(listener), nullptr, nullptr)));
}

bool listenerGone(int error)
{
    return error == WSANOTINITIALISED || error == WSAENOTSOCK || error == WSAEINVAL;
}

SocketLibrary::SocketLibrary()
{
    WSADATA data;
    startError = WSAStartup(MAKEWORD(2, 2), &data);
}

SocketLibrary::~SocketLibrary()
{
    if (startError == 0)
        WSACleanup();
}

bool inheritable(int fd)
{
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(toNative(fd)), &flags) && (flags & HANDLE_FLAG_INHERIT);
}

#else

int lastError()
{
    return errno;
}

bool interrupted(int error)
{
    return error == EINTR;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

int closeNative(int fd)
{
    return ::close(fd);
}

int openStreamSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

int acceptConnection(int listener)
{
    return sendPromptly(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

bool listenerGone(int error)
{
    return error == EBADF || error == ENOTSOCK || error == EINVAL;
}

SocketLibrary::SocketLibrary() = default;
SocketLibrary::~SocketLibrary() = default;

bool inheritable(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && !(flags & FD_CLOEXEC);
}

#endif

void closeHeld(std::atomic<int>& fd, const char* failurePrefix)
{
    const int s = fd.exchange(-1);
    if (s < 0)
        return;
    if (closeNative(s) != 0) {
        const int error = lastError();
        fd.store(s);
        throw failure(failurePrefix, error);
    }
}

SocketError failure(const char* prefix, int error)
{
    return SocketError(std::string(prefix) + std::to_string(error) + " - " + errorText(error), error);
}

} // namespace net
} // namespace Quorvanta
