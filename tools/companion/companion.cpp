// companion: plays the companion application's side of the link, for demos and end-to-end tests.
//
// It connects to the plug-in's link server, sends the messages named on its command line or in a
// script, and prints every frame it receives, decoded, one line per frame. Its encoder and
// decoder follow the protocol's tables on their own, so that it checks the link rather than
// mirroring it.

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

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum Exit
{
    kOk = 0,
    kNoConnection = 1,
    kBadCommand = 2,
    kExpectationMissed = 3,
    kConnectionLost = 4
};

// The defaults it names (address, port, five seconds of retry and of expect) are the initial
// values set in main and in Parser; they are not read from this text, so a change to either must
// be made in both.
const char* const kUsage = R"(usage: companion [options] [command ...]

Connects to the link server (127.0.0.1:12345), sends the commands in order and prints every frame
it receives, one line each. Commands come from the command line or from a script file, one per
line ('#' starts a comment).

options:
  --host ADDRESS      IPv4 address of the server (127.0.0.1)
  --port N            TCP port (12345)
  --retry SECONDS     keep trying to connect this long (5)
  --script FILE       read commands from FILE, '-' for standard input
  -v, --verbose       also print each frame sent, as "sent ..."
  -h, --help          this text

commands (BEAT and SECONDS are decimal numbers; byte values may be written as 0x..):
  note-on BEAT NOTE VELOCITY [CHANNEL]     MIDI event, status 0x9n
  note-off BEAT NOTE VELOCITY [CHANNEL]    MIDI event, status 0x8n
  cc BEAT CONTROLLER VALUE [CHANNEL]       MIDI event, status 0xBn
  midi BEAT STATUS DATA1 DATA2             MIDI event with any status byte
  title TEXT                               title (in a script: the rest of the line)
  transport-request                        ask for a TransportInfoReply
  generation-status N | track-index N | key N | scale N
  daw-mode N | key-enabled N | scale-enabled N    (1 is on, anything else off)
  sync-request                             ask for a TransportSyncReply
  clear                                    clear the scheduled events
  loop-length BEATS
  frame HEX                                one frame around the given body bytes
  raw HEX                                  bytes as they are, no framing
  wait SECONDS                             keep printing what arrives
  expect TEXT [SECONDS]                    wait until a received line contains TEXT (5 s)
  close                                    close the connection
  connect                                  connect again

output, one line per frame received:
  Generate key=2 scale=1       Tempo 120.0       PlayingState 1 tempo=120.0 timesig=4/4 ...
  Chord root=60 key=48 mask=0x148    SkipNext    SkipPrevious    KeyOption 11    ScaleOption 3
  TransportInfoReply|TransportSyncReply|PositionChange tempo=T timesig=N/D project=P bar=B time=NS
  EnableDAWMode    Closed by server    Malformed ...    Unknown ...
  (time is in nanoseconds since the Unix epoch, as sent)

exit status: 0 done, 1 no connection, 2 bad command, 3 expectation missed, 4 connection lost
)";

using Bytes = std::vector<unsigned char>;

// Thrown by every parsing helper and by the option loop in main, which prints text and exits with
// kBadCommand; parseScript catches it once to put the line number in front.
struct BadCommand
{
    std::string text;
};

// ---- numbers -------------------------------------------------------------------------------

double parseDouble(const std::string& s)
{
    // strtod must consume the whole word: "1.5x" stops at 'x' and is refused, and the empty check
    // catches "", where end would point at the terminator at once.
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0')
        throw BadCommand{"not a number: '" + s + "'"};
    return v;
}

long parseInteger(const std::string& s)
{
    char* end = nullptr;
    // errno is cleared first because strtol only sets it on overflow; base 0 accepts decimal, 0x
    // hexadecimal and leading-zero octal, so "010" reads as 8.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0' || errno != 0)
        throw BadCommand{"not an integer: '" + s + "'"};
    return v;
}

// A value sent as one byte: -128 to 255.
unsigned char parseByte(const std::string& s)
{
    const long v = parseInteger(s);
    if (v < -128 || v > 255)
        throw BadCommand{"not a byte value: '" + s + "'"};
    // Negative values keep their two's-complement byte: -1 becomes 0xFF and -128 becomes 0x80,
    // while 200 stays 0xC8.
    return static_cast<unsigned char>(v & 0xFF);
}

Bytes parseHex(const std::string& s)
{
    std::string digits;
    // Spaces, colons and commas are dropped before pairing, so "90:3c,64" and "903C64" both give
    // the bytes 90 3C 64; in a script, words are split at whitespace before this, so spaces only
    // work when the shell passes the hex as one argument.
    for (char c : s) {
        if (c == ' ' || c == ':' || c == ',')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw BadCommand{"not hexadecimal: '" + s + "'"};
        digits += c;
    }
    // Counted after separators are removed, so "9 0" is accepted as the single byte 0x90 but "903"
    // is refused.
    if (digits.size() % 2 != 0)
        throw BadCommand{"odd number of hex digits: '" + s + "'"};
    Bytes out;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Shortest text that reads back as the same double, always with a decimal point or exponent.
std::string formatDouble(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    // to_chars without a format gives the shortest form that reads back the same, which for 120 is
    // "120"; the suffix turns it into "120.0", while "1e+21" already carries an exponent and is
    // left alone.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string hex(const unsigned char* data, std::size_t size)
{
    std::string out;
    char buffer[4];
    for (std::size_t i = 0; i < size; ++i) {
        // The four-byte buffer holds a separating space, two digits and the terminator; the first
        // byte gets no leading space, so {0x00, 0xFF} prints "00 FF".
        std::snprintf(buffer, sizeof buffer, i ? " %02X" : "%02X", data[i]);
        out += buffer;
    }
    return out;
}

// ---- encoding (inbound messages: the application's side) -----------------------------------

void putDouble(Bytes& out, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The byte order is fixed whatever the host: the double's bit pattern goes out least
    // significant byte first, the order readDouble reverses.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));  // least significant first
}

Bytes frameAround(const Bytes& body)
{
    const auto n = static_cast<std::uint32_t>(body.size());
    // The length prefix counts only the body, not its own four bytes: a three-byte body becomes 00
    // 00 00 03 followed by the body, seven bytes in all.
    Bytes out(4 + body.size());
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(n >> (24 - 8 * i));  // big-endian
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

Bytes midiBody(double beat, unsigned char status, unsigned char first, unsigned char second)
{
    // Message type 1, then the beat as an eight-byte double and the three MIDI bytes, twelve body
    // bytes; note-on at beat 0 for note 60, velocity 100, channel 0 gives 01, eight zero bytes, 90
    // 3C 64.
    Bytes body = {1};
    putDouble(body, beat);
    body.push_back(status);
    body.push_back(first);
    body.push_back(second);
    return body;
}

// ---- decoding (outbound messages: what the module sends) -----------------------------------

double readDouble(const unsigned char* p)
{
    std::uint64_t bits = 0;
    // Walks from the last byte down, so the last byte ends up most significant, the inverse of
    // putDouble.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string snapshotText(const unsigned char* p)
{
    // The timestamp is a signed 64-bit value, little-endian at offset 26; it is assembled as
    // unsigned and cast back, so no negative value is ever shifted.
    std::int64_t ns = 0;
    for (int i = 7; i >= 0; --i)
        ns = static_cast<std::int64_t>((static_cast<std::uint64_t>(ns) << 8) | p[26 + i]);
    char time[32];
    std::snprintf(time, sizeof time, "%" PRId64, ns);
    // Snapshot layout, 34 bytes: tempo double at 0, time signature numerator and denominator at 8
    // and 9, project double at 10, bar double at 18, time at 26.
    return "tempo=" + formatDouble(readDouble(p)) + " timesig=" + std::to_string(p[8]) + "/" + std::to_string(p[9])
           + " project=" + formatDouble(readDouble(p + 10)) + " bar=" + formatDouble(readDouble(p + 18))
           + " time=" + time;
}

std::string describe(const Bytes& body)
{
    if (body.empty())
        return "Empty frame";
    const unsigned char* p = body.data();
    const std::size_t n = body.size();
    // Indexed by the type byte; slot 0 is empty because type 0 is refused before any lookup.
    static const char* const names[] = {nullptr,          "Generate",    "Tempo",       "PlayingState",
                                        "Chord",          "SkipNext",    "SkipPrevious", "TransportInfoReply",
                                        "KeyOption",      "ScaleOption", "TransportSyncReply", "EnableDAWMode",
                                        "PositionChange"};
    // Expected total length per type, type byte included: 35 is the type plus a 34-byte snapshot,
    // and PlayingState's 36 adds its state byte before the snapshot.
    static const std::size_t sizes[] = {0, 3, 9, 36, 5, 1, 1, 35, 2, 2, 35, 1, 35};
    const unsigned type = p[0];
    // Types outside 1 to 12 are printed as raw hex, so unknown messages stay visible and the
    // reader keeps going.
    if (type == 0 || type > 12)
        return "Unknown type=" + std::to_string(type) + " length=" + std::to_string(n) + ": " + hex(p, n);
    // A wrong length for a known type is reported rather than decoded, which also keeps the fixed
    // offsets below inside the body.
    if (n != sizes[type])
        return std::string("Malformed ") + names[type] + " length=" + std::to_string(n) + ": " + hex(p, n);
    char mask[16];
    switch (type) {
    case 1: return "Generate key=" + std::to_string(p[1]) + " scale=" + std::to_string(p[2]);
    case 2: return "Tempo " + formatDouble(readDouble(p + 1));
    case 3: return "PlayingState " + std::to_string(p[1]) + " " + snapshotText(p + 2);
    case 4:
        // The 16-bit mask is sent high byte first, unlike the doubles: p[3]=0x01 and p[4]=0x48
        // give mask=0x148.
        std::snprintf(mask, sizeof mask, "0x%x", (p[3] << 8) | p[4]);  // high byte first
        return "Chord root=" + std::to_string(p[1]) + " key=" + std::to_string(p[2]) + " mask=" + mask;
    case 8: return "KeyOption " + std::to_string(p[1]);
    case 9: return "ScaleOption " + std::to_string(p[1]);
    case 7:
    case 10:
    case 12: return std::string(names[type]) + " " + snapshotText(p + 1);
    // Types 5, 6 and 11 carry nothing beyond the type byte, so the name alone is printed.
    default: return names[type];
    }
}

// ---- commands ------------------------------------------------------------------------------

struct Command
{
    // Only Send uses bytes; Wait and Expect use seconds, and Close and Connect carry nothing but
    // their text.
    enum Kind { Send, Wait, Expect, Close, Connect } kind = Send;
    std::string text;     // as written, for -v and error messages
    Bytes bytes;          // Send: what goes on the wire
    double seconds = 0;   // Wait, Expect
    std::string pattern;  // Expect
};

// Turns a list of words into commands, consuming as many words as each command takes; i is the
// index of the next unread word and current the command word being parsed, used in error messages.
class Parser
{
public:
    // restOfLineTitle is set by parseScript when a line starts with "title"; line is that raw
    // script line, needed because splitting into words has lost its spacing.
    Parser(std::vector<std::string> words, bool restOfLineTitle, std::string line = {})
        : w(std::move(words)), scriptLine(std::move(line)), titleTakesLine(restOfLineTitle)
    {
    }

    std::vector<Command> parseAll()
    {
        std::vector<Command> out;
        while (i < w.size())
            out.push_back(parseOne());
        return out;
    }

private:
    const std::string& next(const std::string& what)
    {
        // Running out of words while a command still needs an argument is an error naming the
        // command, for example "'key' needs a value".
        if (i >= w.size())
            throw BadCommand{"'" + current + "' needs " + what};
        return w[i++];
    }
    // Peeks without consuming: an optional trailing number is taken only if the next word is
    // wholly a number, so in "note-on 0 60 100 key 3" the channel is left out and "key" starts the
    // next command.
    bool hasOptionalNumber() const
    {
        if (i >= w.size())
            return false;
        char* end = nullptr;
        std::strtod(w[i].c_str(), &end);
        return !w[i].empty() && *end == '\0';
    }

    // Unframed commands go out exactly as given, with no length prefix in front.
    Command send(Bytes body, bool framed = true)
    {
        Command c;
        c.bytes = framed ? frameAround(body) : std::move(body);
        return c;
    }

    Command parseOne()
    {
        // first remembers where this command's words began, so its text can be rebuilt from them.
        const std::size_t first = i;
        current = w[i++];
        Command c = parseKind();
        // A command that sets its own text (title) keeps it; for the others the consumed words are
        // joined with single spaces, so "cc 1.5 7 0x40" is echoed as written.
        if (c.text.empty()) {
            for (std::size_t k = first; k < i; ++k)
                c.text += (k > first ? " " : "") + w[k];
        }
        return c;
    }

    Command parseKind()
    {
        const std::string& k = current;
        // Shared by note-on, note-off and cc: the channel is ORed into the low nibble of the
        // status, so note-on on channel 3 sends 0x93.
        auto noteLike = [&](unsigned char status) {
            const double beat = parseDouble(next("a beat"));
            const unsigned char a = parseByte(next("a number"));
            const unsigned char b = parseByte(next("a number"));
            unsigned char channel = 0;
            if (hasOptionalNumber()) {
                const long ch = parseInteger(w[i++]);
                // Channels outside 0 to 15 are refused rather than masked, since a larger value
                // would change the status nibble: 0x80 ORed with 16 gives 0x90.
                if (ch < 0 || ch > 15)
                    throw BadCommand{"channel must be 0 to 15"};
                channel = static_cast<unsigned char>(ch);
            }
            return send(midiBody(beat, static_cast<unsigned char>(status | channel), a, b));
        };
        auto byteMessage = [&](unsigned char type) { return send({type, parseByte(next("a value"))}); };

        if (k == "note-on") return noteLike(0x90);
        if (k == "note-off") return noteLike(0x80);
        if (k == "cc") return noteLike(0xB0);
        // Unlike note-on and the others, any status byte is sent unchanged and there is no
        // optional channel.
        if (k == "midi") {
            const double beat = parseDouble(next("a beat"));
            const unsigned char status = parseByte(next("a status byte"));
            const unsigned char a = parseByte(next("a data byte"));
            const unsigned char b = parseByte(next("a data byte"));
            return send(midiBody(beat, status, a, b));
        }
        if (k == "title") {
            std::string text;
            if (titleTakesLine) {
                // The text starts one character after the word "title", so further spacing is
                // kept: "title  Two spaces" sends " Two spaces", and a line ending right after
                // "title" sends an empty title.
                const auto at = scriptLine.find("title");
                text = at + 5 < scriptLine.size() ? scriptLine.substr(at + 6) : "";
                // The rest of the line is the title, so no further words of it are parsed as
                // commands.
                i = w.size();
            } else {
                // From the command line the title is one argument, so a title with spaces has to
                // be quoted in the shell.
                text = next("a text");
            }
            // Type 2 followed by the title bytes as they are, with no terminator or length of its
            // own; the frame length marks its end.
            Bytes body = {2};
            body.insert(body.end(), text.begin(), text.end());
            Command c = send(body);
            c.text = "title " + text;
            return c;
        }
        // From here the numbers are the inbound message types: 3, 11 and 12 are a bare type byte,
        // 4 to 10 carry one byte value, 13 a double.
        if (k == "transport-request") return send({3});
        if (k == "generation-status") return byteMessage(4);
        if (k == "track-index") return byteMessage(5);
        if (k == "key") return byteMessage(6);
        if (k == "scale") return byteMessage(7);
        if (k == "daw-mode") return byteMessage(8);
        if (k == "key-enabled") return byteMessage(9);
        if (k == "scale-enabled") return byteMessage(10);
        if (k == "sync-request") return send({11});
        if (k == "clear") return send({12});
        if (k == "loop-length") {
            Bytes body = {13};
            putDouble(body, parseDouble(next("a length in beats")));
            return send(body);
        }
        if (k == "frame") return send(parseHex(next("hex bytes")));
        if (k == "raw") return send(parseHex(next("hex bytes")), false);
        if (k == "wait") {
            Command c;
            c.kind = Command::Wait;
            c.seconds = parseDouble(next("seconds"));
            return c;
        }
        if (k == "expect") {
            Command c;
            c.kind = Command::Expect;
            c.pattern = next("a text");
            // Seconds are optional and default to 5; the pattern is a single word or argument.
            c.seconds = hasOptionalNumber() ? parseDouble(w[i++]) : 5.0;
            return c;
        }
        if (k == "close") {
            Command c;
            c.kind = Command::Close;
            return c;
        }
        if (k == "connect") {
            Command c;
            c.kind = Command::Connect;
            return c;
        }
        throw BadCommand{"unknown command '" + k + "'"};
    }

    std::vector<std::string> w;
    std::string scriptLine;
    bool titleTakesLine;
    std::size_t i = 0;
    std::string current;
};

// Each non-empty line is parsed on its own, so a command cannot continue on the next line, while
// several commands may share one line.
std::vector<Command> parseScript(std::istream& in)
{
    std::vector<Command> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Strips the carriage return of CRLF files so it does not end up in the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            // Only a word that starts with '#' opens a comment; a '#' inside a word such as "a#b"
            // is kept.
            if (word[0] == '#')
                break;
            w.push_back(word);
        }
        if (w.empty())
            continue;
        try {
            for (auto& c : Parser(w, w[0] == "title", line).parseAll())
                out.push_back(std::move(c));
        } catch (const BadCommand& e) {
            // The number counts every line read, blank and comment lines included, so it matches
            // an editor's numbering.
            throw BadCommand{"line " + std::to_string(number) + ": " + e.text};
        }
    }
    return out;
}

// ---- the connection ------------------------------------------------------------------------

// The few socket calls that differ between Winsock and BSD sockets.
#ifdef _WIN32
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket s) { ::closesocket(s); }
// Only closing wakes a recv blocked in another thread there; shutdown alone tells the peer.
void endReads(Socket s)
{
    ::shutdown(s, SD_BOTH);
    ::closesocket(s);
}
// Lengths are cut to 2^30 because Winsock takes an int; a larger buffer goes out over several
// turns of the loop in Link::send.
long sendSome(Socket s, const unsigned char* p, std::size_t n)
{
    return ::send(s, reinterpret_cast<const char*>(p), static_cast<int>(std::min<std::size_t>(n, 1 << 30)), 0);
}
long receiveSome(Socket s, unsigned char* p, std::size_t n)
{
    return ::recv(s, reinterpret_cast<char*>(p), static_cast<int>(std::min<std::size_t>(n, 1 << 30)), 0);
}
// Never reports an interruption here, so a failed call is never retried.
bool interrupted() { return false; }
#else
using Socket = int;
const Socket kNoSocket = -1;
void closeSocket(Socket s) { ::close(s); }
// shutdown wakes the reader thread's blocked recv with end of file; the descriptor itself is
// closed in disconnect only after that thread has been joined.
void endReads(Socket s) { ::shutdown(s, SHUT_RDWR); }
// MSG_NOSIGNAL makes a send on a connection the server has closed return an error instead of
// raising SIGPIPE, which by default ends the process.
long sendSome(Socket s, const unsigned char* p, std::size_t n) { return ::send(s, p, n, MSG_NOSIGNAL); }
long receiveSome(Socket s, unsigned char* p, std::size_t n) { return ::recv(s, p, n, 0); }
// A call cut short by a signal is retried by the loops in send and readExact instead of counting
// as a lost connection.
bool interrupted() { return errno == EINTR; }
#endif

// Owns one TCP connection at a time and a reader thread that prints each frame received; the main
// thread sends and waits, and both threads share lines and cursor under mutex.
class Link
{
public:
    Link(std::string host, int port, double retrySeconds)
        : host(std::move(host)), port(port), retrySeconds(retrySeconds)
    {
    }
    ~Link() { disconnect(); }

    bool connect()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // Only dotted IPv4 addresses are accepted; a host name or bad address fails at once
        // without retrying, and main reports it as no connection.
        if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
            return false;
        // Retries every 100 ms until the deadline, and makes at least one attempt even with a
        // retry time of 0.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(retrySeconds);
        for (;;) {
            const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
            if (s != kNoSocket && ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                fd = s;
                // Reset before the new reader starts, since a previous disconnect left it set;
                // otherwise the server's close of this connection would go unreported.
                leaving = false;
                // The reader owns reads on fd until disconnect joins it; lines and cursor are kept
                // across reconnections, so an expect may match a line from an earlier connection
                // not yet passed over.
                reader = std::thread([this] { readFrames(); });
                return true;
            }
            if (s != kNoSocket)
                closeSocket(s);
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void disconnect()
    {
        if (fd == kNoSocket)
            return;
        // Set before the reads end, so the reader, once woken, knows the end is ours and prints no
        // "Closed by server".
        leaving = true;
        endReads(fd);
        if (reader.joinable())
            reader.join();
#ifndef _WIN32
        // On Windows endReads has already closed the socket.
        closeSocket(fd);
#endif
        fd = kNoSocket;
    }

    bool send(const Bytes& bytes)
    {
        std::size_t sent = 0;
        // A Send after close finds no socket and fails, which main reports as a lost connection.
        while (fd != kNoSocket && sent < bytes.size()) {
            const auto n = sendSome(fd, bytes.data() + sent, bytes.size() - sent);
            if (n < 0 && interrupted())
                continue;
            // A zero or negative result that is not an interruption ends the send; bytes already
            // written stay sent, so the server may have part of the frame.
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return fd != kNoSocket;
    }

    // Waits until a line received since the last match contains the pattern.
    bool expect(const std::string& pattern, double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate runs under the lock once at the start and on each wakeup, so lines that
        // arrived before the call count too.
        return arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
            // Every line scanned moves the cursor, matching or not: with lines "Tempo 120.0" and
            // "SkipNext", expecting "SkipNext" leaves the cursor at 2, and a later expect "Tempo"
            // waits for a new Tempo line.
            for (; cursor < lines.size(); ++cursor)
                if (lines[cursor].find(pattern) != std::string::npos) {
                    ++cursor;
                    return true;
                }
            return false;
        });
    }

    static void print(const std::string& line)
    {
        // Shared by the main thread's "sent" lines and the reader's frames, so two lines never
        // interleave; the flush makes each line visible at once when stdout is a pipe.
        static std::mutex out;
        std::lock_guard<std::mutex> lock(out);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    // Loops over partial receives; false means the server closed (0) or the socket failed, which
    // includes our own shutdown.
    bool readExact(unsigned char* p, std::size_t n)
    {
        std::size_t got = 0;
        while (got < n) {
            const auto r = receiveSome(fd, p + got, n - got);
            if (r < 0 && interrupted())
                continue;
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

    void received(const std::string& line)
    {
        // Printed before it is recorded, so when expect returns, its line is already on stdout.
        print(line);
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        }
        // Notified after the lock is released, so the waiting thread does not wake only to block
        // on the mutex.
        arrived.notify_all();
    }

    void readFrames()
    {
        for (;;) {
            unsigned char header[4];
            if (!readExact(header, 4))
                break;
            // The length prefix is big-endian, as frameAround writes it.
            const std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16)
                                         | (std::uint32_t(header[2]) << 8) | header[3];
            // Above 1 MiB (1048576 bytes) the body is not read and reading stops, because nothing
            // after it could be split into frames again.
            if (length > (1u << 20)) {
                received("Unknown frame of " + std::to_string(length) + " bytes announced");
                break;
            }
            Bytes body(length);
            // A zero-length frame reads no body and is printed as "Empty frame".
            if (length > 0 && !readExact(body.data(), length))
                break;
            received(describe(body));
        }
        // A shutdown of our own ends the reads as well; only the server's close is news.
        if (!leaving)
            received("Closed by server");
    }

    std::string host;
    int port;
    double retrySeconds;
    Socket fd = kNoSocket;
    std::thread reader;
    // Written by the main thread and read by the reader, hence atomic.
    std::atomic<bool> leaving{false};

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> lines;
    // Index of the first received line that the next expect will examine.
    std::size_t cursor = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1";
    int port = 12345;
    double retry = 5.0;
    bool verbose = false;
    std::vector<std::string> words;
    std::vector<Command> commands;

    // Options and command words may be mixed in any order; every argument that is not an option is
    // a command word.
    try {
        std::string script;
        for (int a = 1; a < argc; ++a) {
            const std::string arg = argv[a];
            auto value = [&]() -> std::string {
                if (a + 1 >= argc)
                    throw BadCommand{arg + " needs a value"};
                // The value is the next argument even if it looks like an option, so "--host
                // --port" takes "--port" as the host.
                return argv[++a];
            };
            if (arg == "-h" || arg == "--help") {
                std::fputs(kUsage, stdout);
                return kOk;
            } else if (arg == "-v" || arg == "--verbose") {
                verbose = true;
            } else if (arg == "--host") {
                host = value();
            } else if (arg == "--port") {
                // Parsed like any integer, so 0x3039 is accepted as 12345.
                port = static_cast<int>(parseInteger(value()));
            } else if (arg == "--retry") {
                retry = parseDouble(value());
            } else if (arg == "--script") {
                script = value();
            } else {
                words.push_back(arg);
            }
        }
        // Script commands run first, then those from the command line, whatever the order of the
        // arguments.
        if (!script.empty()) {
            if (script == "-") {
                commands = parseScript(std::cin);
            } else {
                std::ifstream in(script);
                if (!in)
                    throw BadCommand{"cannot read " + script};
                commands = parseScript(in);
            }
        }
        // Command-line words are parsed with one-word titles.
        for (auto& c : Parser(words, false).parseAll())
            commands.push_back(std::move(c));
    } catch (const BadCommand& e) {
        std::fprintf(stderr, "companion: %s\n(see companion --help)\n", e.text.c_str());
        return kBadCommand;
    }

#ifdef _WIN32
    WSADATA winsock;
    // Asks for Winsock 2.2 before any socket call; a failure is reported as no connection.
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) {
        std::fprintf(stderr, "companion: could not start Winsock\n");
        return kNoConnection;
    }
#endif
    Link link(host, port, retry);
    // Connecting comes only after all commands have parsed, so a bad command exits with status 2
    // without touching the network.
    if (!link.connect()) {
        std::fprintf(stderr, "companion: could not connect to %s:%d\n", host.c_str(), port);
        return kNoConnection;
    }
    // Commands run strictly in order on the main thread while the reader keeps printing frames;
    // the first failure ends the program with its status.
    for (const Command& c : commands) {
        switch (c.kind) {
        case Command::Send:
            if (verbose)
                Link::print("sent " + c.text);
            if (!link.send(c.bytes)) {
                std::fprintf(stderr, "companion: connection lost while sending '%s'\n", c.text.c_str());
                return kConnectionLost;
            }
            break;
        case Command::Wait:
            // The reader goes on printing during the sleep, and lines that arrive count for later
            // expects.
            std::this_thread::sleep_for(std::chrono::duration<double>(c.seconds));
            break;
        case Command::Expect:
            if (!link.expect(c.pattern, c.seconds)) {
                std::fprintf(stderr, "companion: nothing containing '%s' arrived within %s s\n", c.pattern.c_str(),
                             formatDouble(c.seconds).c_str());
                return kExpectationMissed;
            }
            break;
        case Command::Close:
            // Closing does not clear the received lines.
            link.disconnect();
            if (verbose)
                Link::print("closed");
            break;
        case Command::Connect:
            // Connect on an open link drops it first, so it also serves as a reconnect.
            link.disconnect();
            if (!link.connect()) {
                std::fprintf(stderr, "companion: could not connect to %s:%d\n", host.c_str(), port);
                return kNoConnection;
            }
            break;
        }
    }
    // Every return after connecting destroys link, whose destructor disconnects and joins the
    // reader thread.
    return kOk;
}
