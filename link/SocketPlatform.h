#pragma once

// The few places where Winsock and BSD sockets differ, kept out of the socket classes.
// Internal to the link.

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <winsock2.h>
#  include <ws2tcpip.h>
#else
#  include <arpa/inet.h>
#  include <netinet/in.h>
#  include <sys/socket.h>
#  include <unistd.h>
#endif

namespace Quorvanta {
namespace net {

#ifdef _WIN32
using Native = SOCKET;
// Winsock handles are kernel handles and fit in 32 bits; INVALID_SOCKET becomes -1.
inline Native toNative(int fd) { return fd < 0 ? INVALID_SOCKET : static_cast<Native>(static_cast<unsigned int>(fd)); }
inline int fromNative(Native s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(s); }
constexpr int kShutdownBoth = SD_BOTH;
constexpr int kSendFlags = 0;
// Winsock wakes a thread blocked in accept, recv or send only when the socket is closed;
// shutdown wakes none of them.
constexpr bool kOnlyCloseWakes = true;
#else
using Native = int;
inline Native toNative(int fd) { return fd; }
inline int fromNative(Native s) { return s; }
constexpr int kShutdownBoth = SHUT_RDWR;
// A peer that has gone must end the write with an error, not kill the host with SIGPIPE.
#  ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#  else
constexpr int kSendFlags = 0;
#  endif
// shutdown wakes blocked calls here, so nobody closes a descriptor another thread may still use.
constexpr bool kOnlyCloseWakes = false;
#endif

// Error number of the last failed socket call on this thread (errno, or WSAGetLastError).
int lastError();

// True when the last failure was a signal interrupting the call (never on Windows).
bool interrupted(int error);

// Readable text for a socket error number.
std::string errorText(int error);

// A failed socket call: its text, and the error number for callers that tell errors apart.
class SocketError : public std::runtime_error
{
public:
    SocketError(const std::string& text, int error) : std::runtime_error(text), number(error) {}
    int error() const { return number; }

private:
    int number;
};

// "<prefix><number> - <text>" for the error number just reported by a failed call.
SocketError failure(const char* prefix, int error);

// True when a failed accept says that the listening socket, or the socket library under it, is
// gone for good (not a socket, not listening, library not started), so that no retry can succeed.
// Errors that concern one connection (a client that reset, no descriptors left) are passing.
bool listenerGone(int error);

// Keeps the platform's socket library started for the life of the object (WSAStartup and its
// WSACleanup; nothing on POSIX). Winsock counts starts per process, so a host that never started
// it, or that ends its own use of it, cannot take the link's sockets away. Never in DllMain.
class SocketLibrary
{
public:
    SocketLibrary();
    ~SocketLibrary();

    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;

    // 0 once started, or the error number the start failed with.
    int error() const { return startError; }

private:
    int startError = 0;
};

// Closes a socket descriptor; returns 0 or -1 like close().
int closeNative(int fd);

// Closes the socket held in fd and leaves -1 there; closing twice does nothing. A failed close
// puts the descriptor back (a later close tries again) and throws "<prefix><number> - <text>".
void closeHeld(std::atomic<int>& fd, const char* failurePrefix);

// A TCP socket, and an accepted connection, that programs the host starts do not inherit: a
// child that kept the listening socket would hold the port after the plug-in has let it go. The
// socket is not inheritable from its creation on, so a host thread that starts a program at that
// moment cannot hand it over either.
// Both return -1 on failure, with the error in lastError().
int openStreamSocket();
int acceptConnection(int listener);

// Whether programs started from here would inherit this socket.
bool inheritable(int fd);

} // namespace net
} // namespace Quorvanta
