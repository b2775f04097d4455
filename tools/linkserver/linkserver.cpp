// tessel-linkserver: the link server on its own, without a host, for demos and end-to-end tests.
//
// It starts Quorvanta::Server on 127.0.0.1:12345 and prints every status and message in words,
// one line each. When a client connects it reports a transport as the processor would (tempo,
// play state, chord); it answers transport requests with a snapshot, and with --commands it
// sends what it reads on standard input. It stops on SIGINT or SIGTERM, after --seconds, or on
// "quit".

#include "link/Server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>

namespace {

const char* const kUsage = R"(usage: tessel-linkserver [--seconds N] [--commands]

Runs the companion link server on 127.0.0.1:12345 and prints what it reports and receives.
  --seconds N   stop after N seconds (default: run until SIGINT or SIGTERM)
  --commands    read commands from standard input, one per line, and send them:
                tempo BPM | playing 0|1 | position BEATS | chord ROOT KEY MASK | generate KEY SCALE
                skip-next | skip-previous | key-option N | scale-option N | enable-daw-mode
                info-reply | sync-reply | quit
)";

// sig_atomic_t is the type a signal handler may write; the main loop checks it at least every 100
// ms.
volatile sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

std::mutex printMutex;

// Server-thread callbacks and the main thread both print. The lock keeps each line whole, and the
// flush lets a reader on a pipe see every line at once.
void print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(printMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// %g output gets ".0" when it has no point or exponent: 2 becomes "2.0", 2.5 stays, 1234567 prints
// as "1.23457e+06". NaN and infinities are left as printed.
std::string number(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    std::string text = buffer;
    if (std::isfinite(v) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

const char* statusName(ServerStatus s)
{
    switch (s) {
    case ServerStatus::NotStarted: return "NotStarted";
    case ServerStatus::Failed: return "Failed";
    case ServerStatus::Started: return "Started";
    case ServerStatus::Connected: return "Connected";
    case ServerStatus::Disconnected: return "Disconnected";
    }
    return "?";
}

// A transport that moves on with the wall clock: 120 bpm in 4/4 from the start of the program.
class FakeTransport
{
public:
    // Project time is elapsed steady-clock seconds times the current tempo: 3 s at 120 bpm gives 6
    // quarters and bar start 4. Stopped reports 0.
    Quorvanta::TransportInfo now() const
    {
        const auto wall = std::chrono::system_clock::now().time_since_epoch();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        Quorvanta::TransportInfo info;
        info.tempo = tempo;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.projectTimeMusic = playing ? seconds * tempo / 60.0 : 0.0;
        info.barPositionMusic = std::floor(info.projectTimeMusic / 4.0) * 4.0;
        // Wall-clock time in units of 100 ns.
        info.systemTime = std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count() / 100;
        return info;
    }

    // Atomic because commands write it on the main thread while server-thread callbacks read it.
    std::atomic<double> tempo{120.0};
    std::atomic<bool> playing{true};

private:
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
};

// Runs on the server thread when a client connects: tempo, then play state with a snapshot, then a
// fixed chord.
void sendTransport(Quorvanta::Server& server, const FakeTransport& transport)
{
    server.sendTempo(transport.tempo);
    server.sendPlayingState(transport.playing, transport.now());
    server.sendChord(60, 48, 0x148);
    print("sent Tempo, PlayingState, Chord");
}

bool runCommand(const std::string& line, Quorvanta::Server& server, FakeTransport& transport)
{
    std::istringstream in(line);
    std::string word;
    // A blank line is ignored and keeps the program running; only "quit" returns false.
    if (!(in >> word))
        return true;
    double a = 0, b = 0, c = 0;
    if (word == "quit")
        return false;
    // If a required argument is missing or not a number, the extraction fails and the line falls
    // through to "unknown command". For example, "tempo abc" is not sent. Extra words are ignored
    // but echoed.
    if (word == "tempo" && in >> a) {
        transport.tempo = a;
        server.sendTempo(a);
    } else if (word == "playing" && in >> a) {
        transport.playing = a != 0;
        server.sendPlayingState(a != 0, transport.now());
    } else if (word == "position" && in >> a) {
        auto info = transport.now();
        info.projectTimeMusic = a;
        // The current snapshot with only the musical and bar position overridden. In 4/4, position
        // 9 gives bar start 8.
        info.barPositionMusic = std::floor(a / 4.0) * 4.0;
        server.sendPositionChange(info);
    } else if (word == "chord" && in >> a >> b >> c) {
        // Arguments are read as doubles and truncated by the casts.
        server.sendChord(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::int16_t>(c));
    } else if (word == "generate" && in >> a >> b) {
        server.sendGenerate(static_cast<int>(a), static_cast<int>(b));
    } else if (word == "skip-next") {
        server.sendSkipNext();
    } else if (word == "skip-previous") {
        server.sendSkipPrevious();
    } else if (word == "key-option" && in >> a) {
        server.sendKeyOption(static_cast<int>(a));
    } else if (word == "scale-option" && in >> a) {
        server.sendScaleOption(static_cast<int>(a));
    } else if (word == "enable-daw-mode") {
        server.sendEnableDAWMode();
    } else if (word == "info-reply") {
        server.sendTransportInfoReply(transport.now());
    } else if (word == "sync-reply") {
        server.sendTransportSyncReply(transport.now());
    } else {
        print("unknown command: " + line);
        return true;
    }
    print("sent " + line);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A negative value means no deadline.
    double seconds = -1;
    bool commands = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--seconds" && a + 1 < argc) {
            // atof returns 0 for text it cannot read, which gives a deadline of now and ends the
            // loop at once.
            seconds = std::atof(argv[++a]);
        } else if (arg == "--commands") {
            commands = true;
        } else {
            // An unknown argument, or --seconds without a value, prints usage to stderr and exits
            // 2. -h and --help print it to stdout and exit 0.
            std::fputs(kUsage, arg == "-h" || arg == "--help" ? stdout : stderr);
            return arg == "-h" || arg == "--help" ? 0 : 2;
        }
    }

    struct sigaction action;
    // Zeroed flags leave out SA_RESTART, so a signal interrupts poll and the loop re-checks
    // stopRequested at once.
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    FakeTransport transport;
    std::atomic<bool> failed{false};
    Quorvanta::Server server;

    // Server thread, all of them.
    server.onServerStatusChange = [&](ServerStatus s) {
        // Failed sets the flag that ends the main loop and makes the exit status 1.
        print("status " + std::to_string(static_cast<int>(s)) + " " + statusName(s));
        if (s == ServerStatus::Failed)
            failed = true;
        if (s == ServerStatus::Connected)
            sendTransport(server, transport);
    };
    server.onReceiveEvent = [](Quorvanta::Event e) {
        std::string line = "event ";
        // Any type other than ControlChange or NoteOn is printed as NoteOff.
        if (e.type == Quorvanta::MidiEventType::ControlChange)
            line += "ControlChange beat=" + number(e.beatPosition) + " controller=" + std::to_string(e.controller)
                    + " value=" + std::to_string(e.value);
        else
            line += std::string(e.type == Quorvanta::MidiEventType::NoteOn ? "NoteOn" : "NoteOff")
                    + " beat=" + number(e.beatPosition) + " note=" + std::to_string(e.note)
                    + " velocity=" + std::to_string(e.velocity);
        print(line);
    };
    server.onReceiveTitle = [](std::string title) { print("title \"" + title + "\""); };
    server.onTransportInfoRequest = [&] {
        print("transport-request");
        // Answered on the server thread with a snapshot taken now.
        server.sendTransportInfoReply(transport.now());
        print("sent TransportInfoReply");
    };
    server.onGenerationStatusChange = [](Quorvanta::GenerationStatus s) {
        print("generation-status " + std::to_string(static_cast<int>(s)));
    };
    server.onTrackIndexChange = [](int v) { print("track-index " + std::to_string(v)); };
    server.onKeyChange = [](int v) { print("key " + std::to_string(v)); };
    server.onScaleChange = [](int v) { print("scale " + std::to_string(v)); };
    server.onDAWModeChange = [](bool v) { print(std::string("daw-mode ") + (v ? "1" : "0")); };
    server.onKeyEnabledChange = [](bool v) { print(std::string("key-enabled ") + (v ? "1" : "0")); };
    server.onScaleEnabledChange = [](bool v) { print(std::string("scale-enabled ") + (v ? "1" : "0")); };
    server.onTransportSyncRequest = [&] {
        print("sync-request");
        server.sendTransportSyncReply(transport.now());
        print("sent TransportSyncReply");
    };
    server.onClearEvents = [] { print("clear"); };
    server.onLoopLengthChange = [](double beats) { print("loop-length " + number(beats)); };

    // Every callback is assigned before start, so none changes while the server thread may call
    // it.
    server.start();

    // Computed even for a negative value, but the loop's condition never reads it then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string pending;
    bool running = true;
    while (running && !stopRequested && !failed && (seconds < 0 || std::chrono::steady_clock::now() < deadline)) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (!commands) {
            // Without commands, the loop just sleeps 100 ms between checks of the stop conditions.
            poll(nullptr, 0, 100);
            continue;
        }
        // 0 means a timeout and -1 an error or a signal; both go back to the loop's checks.
        if (poll(&in, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands = false;  // end of input: keep serving until stopped
            continue;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        // Only complete lines run; a trailing partial line waits in pending for its newline. After
        // "quit", the remaining lines are not run and the loop ends.
        for (std::size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
            running = runCommand(pending.substr(0, end), server, transport);
            pending.erase(0, end + 1);
        }
    }

    // The server is stopped before the final line, so "stopped" is printed after it has stopped.
    server.stop();
    print("stopped");
    return failed ? 1 : 0;
}
