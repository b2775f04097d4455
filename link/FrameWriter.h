#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorvanta {

class ClientSocket;

// Writes the frames of one connection on a thread of its own, so that no sender waits on the
// network: the audio and UI threads only copy a frame into a bounded ring of bytes. A frame that
// does not fit is dropped whole and counted. Frames keep the order in which they were pushed.
class FrameWriter
{
public:
    // Starts the writer thread. Server thread.
    FrameWriter(std::shared_ptr<ClientSocket> socket, std::size_t capacity, std::atomic<std::uint64_t>& dropCounter);
    // Finishes if that has not happened yet. Server thread.
    ~FrameWriter();

    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues one frame around the body; false when it was dropped. Never blocks on the network:
    // it holds a lock only to copy the bytes. Any thread.
    bool push(const char* body, std::size_t size);

    // Drops what is still queued, wakes the socket and waits for the writer thread. The
    // connection must be over (or ending): a writer blocked in send only returns when the socket
    // is shut down. Server thread.
    void finish();

private:
    void run();
    void copyIn(const void* data, std::size_t size);

    std::shared_ptr<ClientSocket> socket;
    std::atomic<std::uint64_t>& dropped;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<char> ring;
    std::size_t head = 0;   // first byte not yet written
    std::size_t used = 0;   // bytes queued, from head on
    bool closing = false;   // no more pushes; the writer ends

    std::thread thread;
};

} // namespace Quorvanta
