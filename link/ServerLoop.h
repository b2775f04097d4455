#pragma once

#include "link/ServerStatus.h"
#include "link/SocketPlatform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorvanta {

class ClientSocket;
class FrameWriter;
class ServerSocket;

// Runs the link's server thread: listens on 127.0.0.1:port, serves one client at a time, hands
// every received body to onData and reports its state through onStatus. Destroying it stops the
// thread and waits for it, so the last reference must be released on the owner's thread.
class ServerLoop
{
public:
    // Bytes of frames queued per connection before further frames are dropped.
    static constexpr std::size_t kSendQueueCapacity = 64 * 1024;

    // Starts the server thread; both callbacks run on it. Owner's thread.
    ServerLoop(int port, std::function<void(ServerStatus)> onStatus, std::function<void(std::vector<char>)> onData);
    // Stops and waits for the server thread. Owner's thread, never the server thread.
    ~ServerLoop();

    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Queues the body as one frame for the connected client, or drops it when none is connected
    // or its queue is full. Never waits on the network. Any thread.
    void send(std::vector<char> body);
    void send(const char* body, std::size_t size);

    // Sets the stop request, wakes the server thread and waits for it to end. Idempotent.
    // Owner's thread, never the server thread.
    void stop();

    // Frames dropped because a client did not keep up or had gone. Any thread.
    std::uint64_t droppedFrames() const { return dropped.load(std::memory_order_relaxed); }

private:
    void loop();
    void serveConnection(ServerSocket& listener);
    void acceptFailed(const std::exception& e);

    const int port;
    const std::function<void(ServerStatus)> onStatus;
    const std::function<void(std::vector<char>)> onData;

    // Started before, and ended after, every socket of the link: the host may not have started
    // Winsock, or may end its own use of it while the link runs.
    net::SocketLibrary socketLibrary;

    std::atomic<bool> stopped{false};

    // Guards the three references below; held only to copy or replace one, and while a frame is
    // copied into the writer's queue.
    std::mutex socketMutex;
    std::shared_ptr<ServerSocket> serverSocket;
    std::shared_ptr<ClientSocket> clientSocket;
    std::shared_ptr<FrameWriter> writer;

    std::atomic<std::uint64_t> dropped{0};

    // Orders the thread's start-up (report 2, create the socket) against the stop sequence.
    std::mutex mutex;

    // Last, so that every member exists before the thread starts.
    std::thread thread;
};

} // namespace Quorvanta
