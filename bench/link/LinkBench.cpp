// Link benchmarks, run by hand on the fixed port (inside a private network namespace):
//   unshare -n bash -c 'ip link set lo up && build/native/bench/link/link_bench'
//
// Decode: 1,000,000 MidiEvent frames from a loopback client, frames per second delivered to
// onReceiveEvent, against a baseline server that makes the same receive calls and decodes nothing.
// Stalled send: the time one send takes on the calling thread while the client has stopped reading.

#include "link/Server.h"
#include "link/ServerLoop.h"
#include "link/SocketPlatform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 12345;
constexpr std::size_t kFrames = 1000000;

// 1,000,000 frames of a note on at beat 4.0.
const std::vector<char>& midiStream()
{
    static const std::vector<char> stream = [] {
        const unsigned char frame[] = {0, 0, 0, 12, 1, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x90, 60, 100};
        std::vector<char> out;
        out.reserve(kFrames * sizeof frame);
        for (std::size_t i = 0; i < kFrames; ++i)
            out.insert(out.end(), frame, frame + sizeof frame);
        return out;
    }();
    return stream;
}

int connectClient()
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::abort();
}

void sendAllFrom(int fd, const std::vector<char>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(fd, bytes.data() + sent, std::min<std::size_t>(bytes.size() - sent, 1 << 20), MSG_NOSIGNAL);
        if (n <= 0)
            std::abort();
        sent += static_cast<std::size_t>(n);
    }
}

class Counter
{
public:
    void add()
    {
        if (++count == kFrames) {
            std::lock_guard<std::mutex> lock(mutex);
            done.notify_all();
        }
    }
    void waitAll()
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return count.load() >= kFrames; });
    }
    void reset() { count = 0; }

private:
    std::atomic<std::size_t> count{0};
    std::mutex mutex;
    std::condition_variable done;
};

double bestDecodeRate = 0;
double bestBaselineRate = 0;

// Times from the first byte sent to the last frame delivered.
double timeDelivery(Counter& counter)
{
    const int fd = connectClient();
    const auto start = Clock::now();
    std::thread sender([&] { sendAllFrom(fd, midiStream()); });
    counter.waitAll();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.join();
    ::close(fd);
    return seconds;
}

void BM_DecodeThroughput(benchmark::State& state)
{
    midiStream();
    Counter counter;
    Quorvanta::Server server;
    server.onReceiveEvent = [&](Quorvanta::Event) { counter.add(); };
    server.start();
    for (auto _ : state) {
        counter.reset();
        const double seconds = timeDelivery(counter);
        state.SetIterationTime(seconds);
        bestDecodeRate = std::max(bestDecodeRate, kFrames / seconds);
    }
    server.stop();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}

// The same receive calls as the link's frame reader (length with MSG_WAITALL, then the body with
// MSG_WAITALL into a new buffer), with no decoding and no callback.
void BM_BaselineReceive(benchmark::State& state)
{
    midiStream();
    Counter counter;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 5) != 0)
        std::abort();
    std::thread serverThread([&] {
        for (;;) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            for (;;) {
                unsigned char header[4];
                if (::recv(fd, header, 4, MSG_WAITALL) != 4)
                    break;
                const std::size_t length = (std::size_t(header[0]) << 24) | (std::size_t(header[1]) << 16)
                                           | (std::size_t(header[2]) << 8) | header[3];
                std::vector<char> body(length);
                if (::recv(fd, body.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length))
                    break;
                benchmark::DoNotOptimize(body.data());
                counter.add();
            }
            ::close(fd);
        }
    });
    for (auto _ : state) {
        counter.reset();
        const double seconds = timeDelivery(counter);
        state.SetIterationTime(seconds);
        bestBaselineRate = std::max(bestBaselineRate, kFrames / seconds);
    }
    ::shutdown(listener, SHUT_RDWR);
    serverThread.join();
    ::close(listener);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}

// A client that connects and never reads. Sends until frames are being dropped (the socket
// buffers and the queue are full), then times 10,000 more calls one by one.
template <typename Send>
void timeStalledSends(benchmark::State& state, Send send, std::uint64_t (*dropped)(void*), void* owner)
{
    std::vector<double> micros;
    for (auto _ : state) {
        const int fd = connectClient();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::size_t filled = 0;
        while (dropped(owner) == 0 && filled < 10000000) {
            send();
            ++filled;
        }
        micros.clear();
        for (int i = 0; i < 10000; ++i) {
            const auto start = Clock::now();
            send();
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        double total = 0;
        for (double m : micros)
            total += m;
        state.SetIterationTime(total / 1e6);
        ::close(fd);
    }
    auto mean = [](std::vector<double>::const_iterator a, std::vector<double>::const_iterator b) {
        double sum = 0;
        for (auto i = a; i != b; ++i)
            sum += *i;
        return sum / static_cast<double>(b - a);
    };
    state.counters["first1000_mean_us"] = mean(micros.begin(), micros.begin() + 1000);
    state.counters["last1000_mean_us"] = mean(micros.end() - 1000, micros.end());
    state.counters["mean_us"] = mean(micros.begin(), micros.end());
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["max_us"] = sorted.back();
    state.counters["dropped"] = static_cast<double>(dropped(owner));
}

void BM_StalledServerLoopSend(benchmark::State& state)
{
    Quorvanta::ServerLoop loop(kPort, [](ServerStatus) {}, [](std::vector<char>) {});
    std::vector<char> body(36, 3);
    timeStalledSends(
        state, [&] { loop.send(body); },
        [](void* p) { return static_cast<Quorvanta::ServerLoop*>(p)->droppedFrames(); }, &loop);
}

void BM_StalledPlayingStateSend(benchmark::State& state)
{
    // Through the server's sender, as the audio thread calls it. Drops are not visible from the
    // server, so the queue is filled by a generous count instead.
    Quorvanta::Server server;
    server.start();
    Quorvanta::TransportInfo info;
    std::size_t calls = 0;
    timeStalledSends(
        state, [&] { server.sendPlayingState(true, info); ++calls; },
        [](void* p) -> std::uint64_t { return *static_cast<std::size_t*>(p) > 200000 ? 1 : 0; }, &calls);
    server.stop();
}

BENCHMARK(BM_BaselineReceive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeThroughput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StalledServerLoopSend)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_StalledPlayingStateSend)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bestBaselineRate > 0 && bestDecodeRate > 0)
        std::printf("\ndecode: %.0f frames/s, baseline: %.0f frames/s, ratio %.2f (target >= 0.8)\n", bestDecodeRate,
                    bestBaselineRate, bestDecodeRate / bestBaselineRate);
    return 0;
}
