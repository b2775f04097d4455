// The processor's cost per block on the audio thread, as a fraction of the block's real-time
// duration at 48 kHz. Loads the bundle through the test host and fills the schedule over the
// link, so run it in a private network namespace:
//   unshare -n bash -c 'ip link set lo up && build/native/bench/plugin/process_bench'
#include "Tessel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr double kRate = tessel::Tessel::kRate;

// n events spread over a four-beat loop, note ons and offs taking turns.
void fillSchedule (tessel::Tessel& tessel, test::Peer& peer, int n)
{
	std::vector<tessel::Bytes> bodies {tessel::loopLengthBody (4.0)};
	for (int i = 0; i < n; ++i)
		bodies.push_back (tessel::midiEventBody (4.0 * i / n, i % 2 ? 0x80 : 0x90, 36 + i % 48, 100));
	tessel.schedule (peer, bodies);
}

void BM_ProcessBlock (benchmark::State& state)
{
	const int events = static_cast<int> (state.range (0));
	const int block = static_cast<int> (state.range (1));
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
	fillSchedule (tessel, peer, events);
	tessel.block (block); // carries out the release that the link's start requested
	tessel.playFrom (0.0);
	const auto start = std::chrono::steady_clock::now ();
	for (auto _ : state)
		tessel.block (block);
	const std::chrono::duration<double> took = std::chrono::steady_clock::now () - start;
	// Time spent over the audio time the blocks stand for.
	state.counters["percent_of_realtime"] = 100 * took.count () / (state.iterations () * block / kRate);
}
BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({"events", "block"})
    ->ArgsProduct ({{0, 1000, 10000}, {64, 512}})
    ->Unit (benchmark::kMicrosecond);

// A client that has stopped reading while the host changes tempo every block: every block sends
// a frame, the connection's queue fills up, and the audio thread must not notice.
void BM_SlowestBlockWithAStalledClient (benchmark::State& state)
{
	const int block = static_cast<int> (state.range (0));
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
	fillSchedule (tessel, peer, 1000);
	peer.shrinkReceiveBuffer ();
	tessel.block (block);
	tessel.playFrom (0.0);
	double slowest = 0;
	double tempo = 120;
	for (auto _ : state)
	{
		tempo = tempo == 120 ? 121 : 120;
		tessel.transport.setTempo (tempo);
		const auto start = std::chrono::steady_clock::now ();
		tessel.block (block);
		const std::chrono::duration<double> took = std::chrono::steady_clock::now () - start;
		slowest = std::max (slowest, took.count ());
	}
	state.counters["slowest_percent_of_block"] = 100 * slowest / (block / kRate);
}
BENCHMARK (BM_SlowestBlockWithAStalledClient)->ArgNames ({"block"})->Arg (64)->Iterations (20000);

} // namespace

BENCHMARK_MAIN ();
