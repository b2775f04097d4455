// The processor's cost per block on the audio thread, as a fraction of the block's real-time
// duration at 48 kHz. Loads the bundle through the test host and fills the schedule over the
// link, so run it in a private network namespace:
//   unshare -n bash -c 'ip link set lo up && build/native/bench/plugin/process_bench'
#include "Tessel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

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

// Plays blocks from beat 0 on a filled schedule, one per iteration, and reports the time spent
// over the audio time the blocks stand for.
void playBlocks (benchmark::State& state, tessel::Tessel& tessel, int block)
{
	tessel.block (block); // carries out the release that the link's start requested
	tessel.playFrom (0.0);
	const auto start = std::chrono::steady_clock::now ();
	for (auto _ : state)
		tessel.block (block);
	const std::chrono::duration<double> took = std::chrono::steady_clock::now () - start;
	state.counters["percent_of_realtime"] = 100 * took.count () / (state.iterations () * block / kRate);
}

void BM_ProcessBlock (benchmark::State& state)
{
	const int events = static_cast<int> (state.range (0));
	const int block = static_cast<int> (state.range (1));
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
	fillSchedule (tessel, peer, events);
	playBlocks (state, tessel, block);
}
BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({"events", "block"})
    ->ArgsProduct ({{0, 1000, 10000, 65536}, {64, 512}})
    ->Unit (benchmark::kMicrosecond);

// The same bound, the events sent in shuffled order: no run of them can be skipped, and each
// block reads every position.
void BM_ProcessBlockOutOfOrder (benchmark::State& state)
{
	constexpr int events = 65536;
	const int block = static_cast<int> (state.range (0));
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
	std::vector<tessel::Bytes> bodies;
	for (int i = 0; i < events; ++i)
		bodies.push_back (tessel::midiEventBody (4.0 * i / events, i % 2 ? 0x80 : 0x90, 36 + i % 48, 100));
	std::shuffle (bodies.begin (), bodies.end (), std::mt19937 (1));
	bodies.insert (bodies.begin (), tessel::loopLengthBody (4.0));
	tessel.schedule (peer, bodies);
	playBlocks (state, tessel, block);
}
BENCHMARK (BM_ProcessBlockOutOfOrder)->ArgNames ({"block"})->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

// 61,440 notes sounding and 4,096 of them ending in one 512-sample block; then the release of
// all of them at a stop. The note offs end either the oldest notes, or the newest ones, which
// started after a long run of one pitch.
enum class Ending
{
	Oldest,
	Newest,
	Release
};

void endNotes (benchmark::State& state, Ending ending)
{
	constexpr int block = 512;
	constexpr int sounding = 61440;
	constexpr int ended = 4096;
	// The note ons over the first 30 blocks from beat 0, no more a block than the output queue
	// takes; the note offs in the block after.
	constexpr int startBlocks = 30;
	const double blockBeats = block / kRate * 2;
	tessel::Tessel tessel;
	tessel.plugin ().setOutputEventCapacity (65536);
	test::Peer peer = tessel.connect ();
	std::vector<tessel::Bytes> bodies;
	std::vector<int> pitches;
	for (int i = 0; i < sounding; ++i)
	{
		const bool runOfOne = ending == Ending::Newest && i < sounding - ended;
		pitches.push_back (runOfOne ? 0 : 1 + i % 127);
		const double beat = startBlocks * blockBeats * i / sounding;
		bodies.push_back (tessel::midiEventBody (beat, 0x90, pitches.back (), 100));
	}
	if (ending != Ending::Release)
	{
		const int first = ending == Ending::Oldest ? 0 : sounding - ended;
		for (int i = first; i < first + ended; ++i)
			bodies.push_back (tessel::midiEventBody ((startBlocks + 0.5) * blockBeats, 0x80,
			                                         pitches[static_cast<size_t> (i)], 0));
	}
	tessel.schedule (peer, bodies);
	tessel.block (block); // carries out the release that the link's start requested

	double total = 0;
	size_t notesEnded = 0;
	for (auto _ : state)
	{
		tessel.playFrom (0.0);
		for (int i = 0; i < startBlocks; ++i)
			tessel.block (block);
		if (ending == Ending::Release)
			tessel.transport.setPlaying (false);
		const auto start = std::chrono::steady_clock::now ();
		tessel.block (block);
		const std::chrono::duration<double> took = std::chrono::steady_clock::now () - start;
		total += took.count ();
		state.SetIterationTime (took.count ());
		notesEnded += tessel.plugin ().outputEvents ().events ().size ();
		// Stopped: the rest of the notes end, outside the measure.
		tessel.transport.setPlaying (false);
		do
			tessel.block (block);
		while (!tessel.plugin ().outputEvents ().events ().empty ());
	}
	state.counters["percent_of_block"] = 100 * total / static_cast<double> (state.iterations ()) / (block / kRate);
	state.counters["notes_ended"] = static_cast<double> (notesEnded) / static_cast<double> (state.iterations ());
}

void BM_NoteOffsForTheOldestOf61440Notes (benchmark::State& state) { endNotes (state, Ending::Oldest); }
void BM_NoteOffsForTheNewestOf61440Notes (benchmark::State& state) { endNotes (state, Ending::Newest); }
void BM_ReleaseOf61440Notes (benchmark::State& state) { endNotes (state, Ending::Release); }
BENCHMARK (BM_NoteOffsForTheOldestOf61440Notes)->UseManualTime ()->Iterations (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_NoteOffsForTheNewestOf61440Notes)->UseManualTime ()->Iterations (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ReleaseOf61440Notes)->UseManualTime ()->Iterations (20)->Unit (benchmark::kMicrosecond);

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

// The server thread fills the schedule to its bound and goes on sending while the host plays
// 64-sample blocks in real time: the audio thread waits at most for one append or swap of the
// list, never for its growth, and walks at most the bound.
void BM_SlowestBlockWhileTheScheduleFills (benchmark::State& state)
{
	constexpr int block = 64;
	constexpr int bound = 65536;
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
	tessel.schedule (peer, {tessel::loopLengthBody (4.0)});
	tessel.block (block);
	tessel.playFrom (0.0);

	// Notes over the four-beat loop, each ended by the next event; twice the bound in all.
	std::vector<tessel::Bytes> chunks;
	for (int i = 0; i < 2 * bound; ++i)
	{
		if (i % 1024 == 0)
			chunks.emplace_back ();
		const int n = i % bound;
		const auto body = tessel::midiEventBody (4.0 * n / bound, n % 2 ? 0x80 : 0x90, 36 + n / 2 % 48, 100);
		const auto frame = tessel::frame (body);
		chunks.back ().insert (chunks.back ().end (), frame.begin (), frame.end ());
	}

	double slowest = 0;
	double total = 0;
	long blocks = 0;
	for (auto _ : state)
	{
		std::atomic<bool> handled {false};
		std::thread sender ([&] {
			for (const auto& chunk : chunks)
				peer.send (chunk);
			tessel.sync (peer); // every event has reached the handler
			handled = true;
		});
		// Blocks come at the pace of real time, as from a host's audio device.
		const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
		    std::chrono::duration<double> (block / kRate));
		auto due = std::chrono::steady_clock::now ();
		while (!handled)
		{
			std::this_thread::sleep_until (due);
			due += period;
			const auto start = std::chrono::steady_clock::now ();
			tessel.block (block);
			const std::chrono::duration<double> took = std::chrono::steady_clock::now () - start;
			slowest = std::max (slowest, took.count ());
			total += took.count ();
			++blocks;
		}
		sender.join ();
	}
	state.counters["blocks"] = static_cast<double> (blocks);
	state.counters["mean_percent_of_block"] = 100 * total / blocks / (block / kRate);
	state.counters["slowest_percent_of_block"] = 100 * slowest / (block / kRate);
}
BENCHMARK (BM_SlowestBlockWhileTheScheduleFills)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN ();
