/*
 * Senders copy a header and body into a circular byte buffer under the mutex, and run, on its own
 * thread, sends contiguous stretches through ClientSocket::sendFrames without the lock. finish or
 * a failed send sets closing, which makes later pushes drop and lets run return.
 */
#include "link/FrameWriter.h"

#include "link/ClientSocket.h"
#include "link/DebugLog.h"
#include "link/Frame.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace Quorvanta {

FrameWriter::FrameWriter(std::shared_ptr<ClientSocket> s, std::size_t capacity, std::atomic<std::uint64_t>& dropCounter)
    : socket(std::move(s))
    , dropped(dropCounter)
    , ring(capacity)
{
    // Started in the body, after every member is built, because run uses the mutex and ring at
    // once.
    thread = std::thread([this] { run(); });
}

FrameWriter::~FrameWriter()
{
    finish();
}

bool FrameWriter::push(const char* body, std::size_t size)
{
    unsigned char header[kFrameHeaderSize];
    writeFrameLength(static_cast<std::uint32_t>(size), header);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The whole frame must fit the free space: with a 64-byte ring and 30 bytes queued, a
        // 36-byte body needs 30 + 4 + 36 = 70 and is dropped.
        if (!closing && size <= ring.size() - kFrameHeaderSize && used + kFrameHeaderSize + size <= ring.size()) {
            copyIn(header, sizeof header);
            copyIn(body, size);
            wake.notify_one();
            return true;
        }
    }
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void FrameWriter::copyIn(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // Writing starts after the queued bytes and wraps: with a 64-byte ring, head 60 and nothing
    // used, 10 bytes go to 60..63 and then 0..5.
    std::size_t tail = (head + used) % ring.size();
    const std::size_t first = std::min(size, ring.size() - tail);
    std::memcpy(ring.data() + tail, bytes, first);
    std::memcpy(ring.data(), bytes + first, size - first);
    used += size;
}

void FrameWriter::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        used = 0;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
}

// Writer thread. The bytes from head on belong to it once queued: senders only write into the
// free part of the ring, so they are sent without holding the lock.
void FrameWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return closing || used > 0; });
        if (closing)
            return;
        const std::size_t start = head;
        // Only the stretch up to the ring's end goes out at once; the wrapped rest is sent on the
        // next turn.
        const std::size_t size = std::min(used, ring.size() - head);
        lock.unlock();
        try {
            socket->sendFrames(ring.data() + start, size);
        } catch (const std::exception& e) {
            debugLog(e.what());
            lock.lock();
            closing = true;
            used = 0;
            lock.unlock();
            // A failed write ends the connection as a failed receive does.
            socket->interrupt();
            return;
        }
        lock.lock();
        if (closing)
            return;
        head = (head + size) % ring.size();
        used -= size;
    }
}

} // namespace Quorvanta
