// What one process call reports to the companion application, and the MIDI it passes through.
#include "Tessel.h"

#include "host/eventlist.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;
using tessel::Bytes;
using test::bytes;
using test::hex;
using test::operator+;

namespace {

constexpr int kBlock = 6000;

std::string hexAll (const std::vector<Bytes>& bodies)
{
	std::string text;
	for (const Bytes& body : bodies)
		text += (text.empty () ? "" : " | ") + hex (body);
	return text;
}

int64_t nowNanoseconds ()
{
	return std::chrono::duration_cast<std::chrono::nanoseconds> (
	           std::chrono::system_clock::now ().time_since_epoch ())
	    .count ();
}

int64_t int64At (const Bytes& body, size_t offset)
{
	uint64_t v = 0;
	for (int i = 7; i >= 0; --i)
		v = (v << 8) | body.at (offset + i);
	return static_cast<int64_t> (v);
}

class ProcessBlock : public testing::Test
{
protected:
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();

	/** The frames one block sends. */
	std::vector<Bytes> framesOf (int numSamples)
	{
		tessel.block (numSamples);
		return tessel.sync (peer);
	}
};

TEST_F (ProcessBlock, SendsTempoPlayingStatePositionChordAndReplyInThatOrder)
{
	peer.send (tessel::frame ({0x03})); // transport request, before any complete snapshot
	tessel.sync (peer);
	tessel.transport.setTempo (120.0);
	tessel.transport.setChord (48, 60, 0x148);
	tessel.playFrom (8.0);

	const int64_t before = nowNanoseconds ();
	const auto frames = framesOf (kBlock);
	const int64_t after = nowNanoseconds ();

	ASSERT_EQ (frames.size (), 5u) << hexAll (frames);
	EXPECT_EQ (hex (frames[0]), hex (bytes ({0x02, 0, 0, 0, 0, 0, 0, 0x5E, 0x40})));
	// Playing, with the snapshot of before this block: none complete yet, so the initial one.
	EXPECT_EQ (hex (frames[1]), hex (bytes ({0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x04, 0, 0, 0, 0, 0, 0,
	                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
	// The jump to beat 8, with this block's snapshot.
	const Bytes snapshot = bytes ({0, 0, 0, 0, 0, 0, 0x5E, 0x40, 0x04, 0x04, 0, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0,
	                               0, 0, 0, 0, 0x20, 0x40});
	ASSERT_EQ (frames[2].size (), 35u);
	EXPECT_EQ (hex (Bytes (frames[2].begin (), frames[2].begin () + 27)), hex (bytes ({0x0C}) + snapshot));
	const int64_t time = int64At (frames[2], 27);
	EXPECT_GE (time, before / 100 * 100);
	EXPECT_LE (time, after);
	EXPECT_EQ (time % 100, 0);
	EXPECT_EQ (hex (frames[3]), hex (bytes ({0x04, 0x3C, 0x30, 0x01, 0x48})));
	EXPECT_EQ (hex (frames[4]), hex (bytes ({0x07}) + Bytes (frames[2].begin () + 1, frames[2].end ())));

	// Nothing changed: nothing to report, and the request was answered once.
	EXPECT_EQ (hexAll (framesOf (kBlock)), "");
}

TEST_F (ProcessBlock, ReportsEachChangeOnce)
{
	const double nan = std::numeric_limits<double>::quiet_NaN ();
	struct Step
	{
		const char* what;
		std::function<void (TestHost::Transport&)> change;
		const char* frames; // type bytes of what the block sends
	} const steps[] = {
	    {"first tempo", [] (auto&) {}, "02"},
	    {"same tempo", [] (auto&) {}, ""},
	    {"new tempo", [] (auto& t) { t.setTempo (121); }, "02"},
	    {"tempo not a number", [nan] (auto& t) { t.setTempo (nan); }, ""},
	    {"tempo flag cleared", [] (auto& t) {
		     t.setTempo (130);
		     t.context ().state &= ~ProcessContext::kTempoValid;
	     }, ""},
	    {"tempo valid again", [] (auto& t) { t.context ().state |= ProcessContext::kTempoValid; }, "02"},
	    {"chord", [] (auto& t) { t.setChord (48, 60, 0x148); }, "04"},
	    {"same chord", [] (auto&) {}, ""},
	    {"chord mask only", [] (auto& t) { t.setChord (48, 60, 0x149); }, "04"},
	    {"start", [] (auto& t) { t.setPlaying (true); }, "03"},
	    {"rolling on", [] (auto&) {}, ""},
	    {"stop", [] (auto& t) { t.setPlaying (false); }, "03"},
	};
	for (const auto& step : steps)
	{
		step.change (tessel.transport);
		std::string types;
		for (const Bytes& frame : framesOf (kBlock))
		{
			char type[4];
			std::snprintf (type, sizeof type, "%02X", frame.at (0));
			types += (types.empty () ? "" : " ") + std::string (type);
		}
		EXPECT_EQ (types, step.frames) << step.what;
	}
}

TEST_F (ProcessBlock, PositionJumpsWhilePlaying)
{
	tessel.playFrom (0.0);
	framesOf (kBlock);
	struct
	{
		const char* what;
		TSamples relocateBy; // added to where the transport would be
		int numSamples;
		bool jump;
	} const cases[] = {
	    {"continuous", 0, kBlock, false},
	    {"forward by more than the block before", 1, kBlock, true},
	    {"backward", -2 * kBlock, kBlock, true},
	    // Continuity is measured with the previous block's length: blocks may change size.
	    {"a shorter block than the one before", 0, 1000, false},
	    {"a longer one after it", 0, kBlock, false},
	    {"block of 0 samples", 0, 0, false},
	    {"the block after it", 0, kBlock, false},
	    {"forward after a block of 0 samples", 1, kBlock, true},
	};
	for (const auto& c : cases)
	{
		tessel.transport.locate (tessel.transport.context ().projectTimeSamples + c.relocateBy);
		bool sawJump = false;
		for (const Bytes& frame : framesOf (c.numSamples))
			sawJump |= frame.at (0) == 0x0C;
		EXPECT_EQ (sawJump, c.jump) << c.what;
	}
}

TEST_F (ProcessBlock, IncompleteContextsKeepTheLastSnapshot)
{
	tessel.transport.context ().state &= ~ProcessContext::kTimeSigValid;
	framesOf (kBlock);
	peer.send (tessel::frame ({0x03}));
	tessel.sync (peer);
	// No complete snapshot yet: the request waits.
	EXPECT_EQ (hexAll (framesOf (kBlock)), "");
	tessel.transport.context ().state |= ProcessContext::kTimeSigValid;
	const auto frames = framesOf (kBlock);
	ASSERT_EQ (frames.size (), 1u);
	EXPECT_EQ (frames[0].at (0), 0x07);
}

TEST_F (ProcessBlock, PassesTheHostsEventsThroughUnchangedInTimeWithItsOwn)
{
	tessel.block (kBlock); // carries out the release that the link's start requested
	// An event played at once sounds at the block's start: after the host's own events there,
	// before its later ones.
	peer.send (tessel::frame (tessel::midiEventBody (-1.0, 0x90, 72, 127)));
	tessel.sync (peer);

	auto& in = tessel.plugin ().inputEvents ();
	Event events[] = {TestHost::noteOn (0, 59, 1.f), TestHost::noteOn (5, 60, 0.5f, 2),
	                  TestHost::noteOff (10, 61, 0.25f, 3), TestHost::noteOn (20, 62, 1.f)};
	events[2].busIndex = 1;
	for (Event& e : events)
		in.addEvent (e);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on59@0 on72@0 on60@5 off61@10/bus1 on62@20");
	const auto& out = tessel.plugin ().outputEvents ().events ();
	ASSERT_EQ (out.size (), 5u);
	EXPECT_EQ (out[2].noteOn.channel, 2);
	EXPECT_FLOAT_EQ (out[2].noteOn.velocity, 0.5f);
	EXPECT_EQ (out[3].noteOff.channel, 3);
}

TEST_F (ProcessBlock, ANoteOffWaitsForABlockWithAnOutputList)
{
	tessel.block (kBlock);
	peer.send (tessel::frame (tessel::midiEventBody (-1.0, 0x90, 72, 100)));
	tessel.sync (peer);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on72@0");
	// A note off played at once must end its note whenever the host takes it (a note on would be
	// stale by then and is not kept).
	peer.send (tessel::frame (tessel::midiEventBody (-1.0, 0x80, 72, 0)));
	tessel.sync (peer);

	TestHost::ProcessOptions noOutput;
	noOutput.noOutputEvents = true;
	Event thru = TestHost::noteOn (0, 60, 1.f);
	tessel.plugin ().inputEvents ().addEvent (thru);
	tessel.block (kBlock, noOutput);
	EXPECT_EQ (tessel.output (), "");

	// No context: the pass-through and the queue still go out.
	Event next = TestHost::noteOn (3, 61, 1.f);
	tessel.plugin ().inputEvents ().addEvent (next);
	ASSERT_EQ (tessel.plugin ().process (kBlock, nullptr), kResultOk);
	EXPECT_EQ (tessel.output (), "off72@0 on61@3");
}

} // namespace
