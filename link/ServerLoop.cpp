#include "link/ServerLoop.h"

#include "link/ClientSocket.h"
#include "link/DebugLog.h"
#include "link/FrameWriter.h"
#include "link/ServerSocket.h"

#include <chrono>
#include <exception>

namespace Quorvanta {

ServerLoop::ServerLoop(int p, std::function<void(ServerStatus)> status, std::function<void(std::vector<char>)> data)
    : port(p)
    , onStatus(std::move(status))
    , onData(std::move(data))
{
    thread = std::thread([this] { loop(); });
}

ServerLoop::~ServerLoop()
{
    stop();
}

void ServerLoop::send(std::vector<char> body)
{
    send(body.data(), body.size());
}

void ServerLoop::send(const char* body, std::size_t size)
{
    std::lock_guard<std::mutex> lock(socketMutex);
    if (writer)
        writer->push(body, size);
}

// Server thread.
void ServerLoop::loop()
{
    debugLog("ServerLoop::loop");
    std::unique_lock<std::mutex> startUp(mutex);
    try {
        onStatus(ServerStatus::Started);
        if (const int error = socketLibrary.error())
            throw net::failure("Failed to start Winsock: ", error);
        auto listener = std::make_shared<ServerSocket>();
        {
            std::lock_guard<std::mutex> lock(socketMutex);
            serverSocket = listener;
        }
        startUp.unlock();

        listener->bind(port);
        listener->listen();
        while (!stopped) {
            debugLog("Wait for connection");
            serveConnection(*listener);
            debugLog("Connection closed");
            onStatus(ServerStatus::Disconnected);
        }
        std::lock_guard<std::mutex> lock(socketMutex);
        serverSocket.reset();
    } catch (const std::exception& e) {
        debugLog(e.what());
        onStatus(ServerStatus::Failed);
    }
    debugLog("Socket closed");
}

// Server thread. Serves one connection, or one failed accept, and returns when it has ended.
// Throws, ending the thread, when the listener can accept nothing any more.
void ServerLoop::serveConnection(ServerSocket& listener)
{
    std::shared_ptr<ClientSocket> client;
    try {
        client = listener.accept();
    } catch (const net::SocketError& e) {
        // A stop fails the accept in one of these ways too: that is no failure of the link.
        if (!stopped && net::listenerGone(e.error()))
            throw;
        acceptFailed(e);
        return;
    } catch (const std::exception& e) {
        acceptFailed(e);
        return;
    }

    std::shared_ptr<FrameWriter> connectionWriter;
    try {
        connectionWriter = std::make_shared<FrameWriter>(client, kSendQueueCapacity, dropped);
        {
            // Published before stopped is tested, so a stop either is seen below or finds the
            // client to shut down.
            std::lock_guard<std::mutex> lock(socketMutex);
            clientSocket = client;
            writer = connectionWriter;
        }
        onStatus(ServerStatus::Connected);
        debugLog("Connected");
        while (!stopped)
            onData(client->receive());
    } catch (const std::exception& e) {
        debugLog(e.what());
    }

    {
        // From here on senders drop their frames; nothing queued for this client reaches the next.
        std::lock_guard<std::mutex> lock(socketMutex);
        clientSocket.reset();
        writer.reset();
    }
    if (connectionWriter) {
        client->interrupt();  // wakes a writer blocked on a client that stopped reading
        connectionWriter->finish();
    }
}

// Server thread. A failed accept counts as a connection that ended at once.
void ServerLoop::acceptFailed(const std::exception& e)
{
    debugLog(e.what());
    // An accept that keeps failing (no descriptors left) must not spin or flood the owner.
    if (!stopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Owner's thread.
void ServerLoop::stop()
{
    debugLog("ServerLoop::stop");
    {
        std::lock_guard<std::mutex> startUp(mutex);
        stopped = true;

        std::shared_ptr<ServerSocket> listener;
        std::shared_ptr<ClientSocket> client;
        {
            std::lock_guard<std::mutex> lock(socketMutex);
            listener = serverSocket;
            client = clientSocket;
        }
        if (listener) {
            try {
                listener->wakeAccept();
                debugLog("Successfully closed server socket");
            } catch (const std::exception& e) {
                debugLog(e.what());
            }
        } else {
            debugLog("No server socket started");
        }
        if (client) {
            client->interrupt();
            debugLog("Successfully shutdown client socket");
        } else {
            debugLog("No client socket started");
        }
        debugLog("Waiting for finish server thread");
    }
    // Not under the mutex: a thread that has not taken it yet must be able to start and end.
    if (thread.joinable())
        thread.join();
    debugLog("ServerLoop::stop finished");
}

} // namespace Quorvanta
