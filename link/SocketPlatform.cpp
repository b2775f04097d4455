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
    return notInherited(::socket(AF_INET, SOCK_STREAM, 0));
}

int acceptConnection(int listener)
{
    return sendPromptly(notInherited(::accept(toNative(listener), nullptr, nullptr)));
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

std::runtime_error failure(const char* prefix, int error)
{
    return std::runtime_error(std::string(prefix) + std::to_string(error) + " - " + errorText(error));
}

} // namespace net
} // namespace Quorvanta
