#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Quorvanta {

// One accepted connection: reads and writes whole frames. Failures throw std::runtime_error.
class ClientSocket
{
public:
    // Takes ownership of a connected descriptor; a negative one throws.
    explicit ClientSocket(int fd);
    ~ClientSocket();

    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    // Blocks until the next whole frame has arrived and returns its body. Server thread.
    std::vector<char> receive();

    // Writes one frame around the body, whole even when several threads send. Blocks while the
    // peer does not read, so the link itself writes through a FrameWriter instead. Any thread.
    void send(std::vector<char> body);

    // Writes bytes that already form whole frames, under the same lock. Writer thread.
    void sendFrames(const char* data, std::size_t size);

    // Shuts the connection down both ways; a blocked receive returns (POSIX). Any thread.
    void shutdown();

    // Ends the connection for every thread using it: shutdown, and on Windows also close,
    // since only closing wakes a blocked recv or send there. Errors are swallowed. Any thread.
    void interrupt() noexcept;

    // Closing twice is harmless; a failed close leaves the descriptor for the next try.
    void close();

    int nativeHandle() const { return fd.load(); }

private:
    std::size_t receiveAll(char* data, std::size_t size, const char* failurePrefix);

    std::atomic<int> fd;
    std::mutex sendMutex;  // held for one whole frame (or run of frames)
};

// Writes all bytes to the socket; throws "Failed to send data", also when the platform
// reports no progress. Bytes already written stay written.
void sendAll(int fd, const char* data, std::uint64_t size);

} // namespace Quorvanta
