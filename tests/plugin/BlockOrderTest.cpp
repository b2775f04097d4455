// What one block hands the host, whatever the threads' timing: a list that runs forward in time,
// so that a host that plays it in time order hears what one that plays it in list order hears,
// and the application's events played at once neither slip in among the block's own nor take
// their room. Tempo 120, 48 kHz, blocks of 6000 samples (a quarter beat).
#include "HostModel.h"
#include "Tessel.h"

#include "host/eventlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using tessel::Bytes;
using tessel::midiEventBody;
using test::operator+;

namespace {

constexpr int kBlock = 6000;

Bytes on (double beat, int note) { return midiEventBody (beat, 0x90, note, 100); }
Bytes atOnce (int status, int note) { return midiEventBody (-1.0, status, note, 0); }

class BlockOrder : public testing::Test
{
protected:
	// A stopped first block carries out the release that the link's start requested.
	void SetUp () override { tessel.block (kBlock); }

	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
};

// The application's note off for a pitch that no longer sounds comes at any moment, also while
// a block has placed its note on of that pitch and not yet handed it over.
TEST_F (BlockOrder, NoteOffsSentAtOnceNeverLandAmongTheBlocksOwnEvents)
{
	// A half-beat loop: note on 72 at offset 3000 of every other block, ended at the loop's end,
	// and controllers after it that keep the block busy between its first event and its last.
	std::vector<Bytes> loop {tessel::loopLengthBody (0.5), on (0.125, 72)};
	for (int i = 0; i < 200; ++i)
		loop.push_back (midiEventBody (0.2, 0xB0, 1, i % 128));
	tessel.schedule (peer, loop);
	tessel.playFrom (0.0);

	std::atomic<bool> done {false};
	std::string failure;
	std::thread application ([&] {
		Bytes offs;
		for (int i = 0; i < 16; ++i)
			offs = offs + tessel::frame (atOnce (0x80, 72));
		try
		{
			while (!done.load ())
				peer.send (offs);
		}
		catch (const std::exception& e)
		{
			failure = e.what ();
		}
	});
	tessel::HostModel host;
	constexpr long kBlocks = 20000;
	for (long b = 0; b < kBlocks; ++b)
	{
		tessel.block (kBlock);
		const std::string fault = host.play (tessel.plugin ().outputEvents ().events (), b);
		if (!fault.empty ())
		{
			ADD_FAILURE () << "block " << b << ": " << fault;
			break;
		}
	}
	done.store (true);
	application.join ();
	EXPECT_EQ (failure, "");

	tessel.transport.setPlaying (false);
	tessel.block (kBlock);
	EXPECT_EQ (host.play (tessel.plugin ().outputEvents ().events (), kBlocks), "");
	EXPECT_EQ (host.sounding (), "");
}

TEST_F (BlockOrder, TheApplicationsImmediateEventsLeaveTheBlockItsRoom)
{
	tessel.schedule (peer, {on (1.0, 60), on (1.25, 61)});
	tessel.playFrom (1.0);
	// Between two blocks, more note offs for pitches that do not sound than a block has room for.
	std::vector<Bytes> offs;
	for (int i = 0; i < 5000; ++i)
		offs.push_back (atOnce (0x80, i % 60));
	tessel.schedule (peer, offs);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0");
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0");
}

} // namespace
