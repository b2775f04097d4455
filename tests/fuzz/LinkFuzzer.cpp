// Feeds arbitrary bytes through the frame reader and the decoder to the server's callbacks.

#include "link/ClientSocket.h"
#include "link/Inbound.h"
#include "link/Server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

volatile std::size_t sink;

Quorvanta::Server& server()
{
    static Quorvanta::Server* s = [] {
        auto* created = new Quorvanta::Server;
        created->onReceiveEvent = [](Quorvanta::Event e) {
            sink = sink + static_cast<std::size_t>(e.note + e.velocity + e.controller + e.value)
                   + static_cast<std::size_t>(e.type) + (e.beatPosition < 0 ? 1 : 0);
        };
        created->onReceiveTitle = [](std::string t) { sink = sink + t.size(); };
        created->onTransportInfoRequest = [] { sink = sink + 1; };
        created->onGenerationStatusChange = [](Quorvanta::GenerationStatus g) { sink = sink + static_cast<std::size_t>(g); };
        created->onTrackIndexChange = [](int v) { sink = sink + static_cast<std::size_t>(v); };
        created->onKeyChange = [](int v) { sink = sink + static_cast<std::size_t>(v); };
        created->onScaleChange = [](int v) { sink = sink + static_cast<std::size_t>(v); };
        created->onDAWModeChange = [](bool v) { sink = sink + v; };
        created->onKeyEnabledChange = [](bool v) { sink = sink + v; };
        created->onScaleEnabledChange = [](bool v) { sink = sink + v; };
        created->onTransportSyncRequest = [] { sink = sink + 2; };
        created->onClearEvents = [] { sink = sink + 3; };
        created->onLoopLengthChange = [](double v) { sink = sink + (v > 0 ? 1 : 0); };
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Larger inputs would not fit the socket pair's buffer before the reader starts.
    if (size > 64 * 1024)
        return 0;

    // The whole input as one body.
    Quorvanta::decodeMessage(std::vector<char>(data, data + size), server());

    // The whole input as a byte stream of frames.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fds[0], data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    shutdown(fds[0], SHUT_WR);
    {
        Quorvanta::ClientSocket socket(fds[1]);
        try {
            for (;;)
                Quorvanta::decodeMessage(socket.receive(), server());
        } catch (const std::runtime_error&) {
            // Every malformed stream ends here, as it ends the connection in the server.
        }
    }
    close(fds[0]);
    return 0;
}
