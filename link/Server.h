#pragma once

#include "link/Callback.h"
#include "link/Event.h"
#include "link/ServerStatus.h"
#include "link/TransportInfo.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvanta {

class ServerLoop;
struct OutboundBody;

constexpr int kServerPort = 12345;

// The companion link as its owner sees it: fourteen callbacks, start and stop, and one sender
// per outbound message. The callbacks run on the server thread, one at a time, in arrival
// order; none may start or stop this server or wait for the owner's thread.
class Server
{
public:
    // Owner's thread.
    Server();
    // Stops the loop (waiting for its thread) before the callbacks go. Owner's thread.
    ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Assigned by the owner; may be emptied from any thread while the server runs.
    Callback<void(ServerStatus)> onServerStatusChange;
    Callback<void(Event)> onReceiveEvent;
    Callback<void(std::string)> onReceiveTitle;
    Callback<void()> onTransportInfoRequest;
    Callback<void(GenerationStatus)> onGenerationStatusChange;
    Callback<void(int)> onTrackIndexChange;
    Callback<void(int)> onKeyChange;
    Callback<void(int)> onScaleChange;
    Callback<void(bool)> onDAWModeChange;
    Callback<void(bool)> onKeyEnabledChange;
    Callback<void(bool)> onScaleEnabledChange;
    Callback<void()> onTransportSyncRequest;
    Callback<void()> onClearEvents;
    Callback<void(double)> onLoopLengthChange;

    // Makes a new loop listening on kServerPort and installs it; a loop held before is stopped
    // and waited for. Owner's thread.
    void start();
    // Stops the loop and returns when its thread has ended; no callback runs after that.
    // Owner's thread.
    void stop();
    // True from start to stop, whatever the link's state. Any thread.
    bool isRunning() const;

    // Passes the event to onReceiveEvent if set. Any thread.
    void notifyEvent(Event event);

    // Senders. Any thread (audio, UI, server); none waits on the network: a frame for a client
    // that is not connected, or that does not keep up, is dropped.
    void sendGenerate(int key, int scale);
    void sendTempo(double tempo);
    void sendPlayingState(bool playing, TransportInfo info);
    void sendChord(std::uint8_t rootNote, std::uint8_t keyNote, std::int16_t chordMask);
    void sendSkipNext();
    void sendSkipPrevious();
    void sendTransportInfoReply(TransportInfo info);
    void sendKeyOption(int value);
    void sendScaleOption(int value);
    void sendTransportSyncReply(TransportInfo info);
    void sendEnableDAWMode();
    void sendPositionChange(TransportInfo info);

private:
    void notifyChangeStatus(ServerStatus status);   // server thread
    void handleMessage(std::vector<char> body);      // server thread
    void send(const OutboundBody& body);             // any thread
    std::shared_ptr<ServerLoop> takeLoop();          // owner's thread

    // Guards serverLoop. Senders hold it for the whole (non-blocking) hand-over to the loop, so
    // they never own a reference: the loop is only ever destroyed by start, stop or the
    // destructor on the owner's thread, never on the audio or server thread.
    mutable std::mutex loopMutex;
    std::shared_ptr<ServerLoop> serverLoop;
};

} // namespace Quorvanta
