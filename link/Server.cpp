/*
 * Owns the running ServerLoop behind loopMutex and connects it to the codec. Received bodies pass
 * through handleMessage to decodeMessage, which calls the callbacks, and each send method encodes
 * a body and hands it to the current loop. The loop is swapped or taken out under the lock but
 * destroyed after the lock is released.
 */
#include "link/Server.h"

#include "link/DebugLog.h"
#include "link/Inbound.h"
#include "link/Outbound.h"
#include "link/ServerLoop.h"

#include <string>
#include <utility>

namespace Quorvanta {

Server::Server() = default;

Server::~Server()
{
    // The loop's callbacks hold this server's address: it must end before the members go.
    takeLoop().reset();
}

void Server::start()
{
    debugLog("Server::start");
    // Built before the lock is taken, so its construction does not run under loopMutex.
    auto loop = std::make_shared<ServerLoop>(
        kServerPort, [this](ServerStatus status) { notifyChangeStatus(status); },
        [this](std::vector<char> body) { handleMessage(std::move(body)); });
    {
        std::lock_guard<std::mutex> lock(loopMutex);
        serverLoop.swap(loop);
    }
    // The previous loop, if any, is stopped and joined here, outside the lock.
}

void Server::stop()
{
    debugLog("Server::stop");
    // Taken out under the lock but reset after it: a loop thread inside a callback may call a send
    // method, which locks loopMutex, so ending the loop while holding it could wait forever.
    takeLoop().reset();
}

std::shared_ptr<ServerLoop> Server::takeLoop()
{
    std::lock_guard<std::mutex> lock(loopMutex);
    // Moving leaves serverLoop empty, so isRunning reports false and later sends are skipped.
    return std::move(serverLoop);
}

bool Server::isRunning() const
{
    std::lock_guard<std::mutex> lock(loopMutex);
    return serverLoop != nullptr;
}

void Server::notifyEvent(Event event)
{
    onReceiveEvent(event);
}

void Server::notifyChangeStatus(ServerStatus status)
{
    // Returning early also skips building the log text when nothing listens.
    if (!onServerStatusChange)
        return;
    debugLog("Server::notifyChangeStatus: " + std::to_string(static_cast<int>(status)));
    onServerStatusChange(status);
}

void Server::handleMessage(std::vector<char> body)
{
    decodeMessage(body, *this);
}

void Server::send(const OutboundBody& body)
{
    // The lock keeps the loop from being taken and destroyed while it copies this body; with no
    // loop the body is dropped.
    std::lock_guard<std::mutex> lock(loopMutex);
    if (serverLoop)
        serverLoop->send(body.data(), body.size);
}

void Server::sendGenerate(int key, int scale) { send(encodeGenerate(key, scale)); }
void Server::sendTempo(double tempo) { send(encodeTempo(tempo)); }
void Server::sendPlayingState(bool playing, TransportInfo info) { send(encodePlayingState(playing, info)); }
void Server::sendChord(std::uint8_t rootNote, std::uint8_t keyNote, std::int16_t chordMask)
{
    send(encodeChord(rootNote, keyNote, chordMask));
}
void Server::sendSkipNext() { send(encodeSkipNext()); }
void Server::sendSkipPrevious() { send(encodeSkipPrevious()); }
void Server::sendTransportInfoReply(TransportInfo info) { send(encodeTransportInfoReply(info)); }
void Server::sendKeyOption(int value) { send(encodeKeyOption(value)); }
void Server::sendScaleOption(int value) { send(encodeScaleOption(value)); }
void Server::sendTransportSyncReply(TransportInfo info) { send(encodeTransportSyncReply(info)); }
void Server::sendEnableDAWMode() { send(encodeEnableDAWMode()); }
void Server::sendPositionChange(TransportInfo info) { send(encodePositionChange(info)); }

} // namespace Quorvanta
