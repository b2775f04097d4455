// The processor's side of the link: what the application's messages do, what reaches the
// controller, and the editor's commands on their way to the application.
#include "Tessel.h"

#include "host/messages.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;
using tessel::Bytes;
using tessel::midiEventBody;
using test::bytes;
using test::hex;

namespace {

// Every block in these tests runs this many samples; an expected entry such as "on60@0" is a note
// on for pitch 60 at sample offset 0 of the block just run.
constexpr int kBlock = 6000;

// Each test starts after one block has run and the peer's connection has been handled, so the
// first frame a test sends meets a processor that is already running and linked.
class Handlers : public testing::Test
{
protected:
	void SetUp () override
	{
		tessel.block (kBlock);
		tessel.sync (peer);
	}

	tessel::Tessel tessel;
	// This must stay declared after tessel, because members are built in order and connect needs a
	// constructed tessel.
	test::Peer peer = tessel.connect ();

	// The body is framed and then synced, so by the time send returns the handler has acted on it
	// and a test can run a block or read the controller's messages right away.
	void send (const Bytes& body)
	{
		peer.send (tessel::frame (body));
		tessel.sync (peer);
	}
	// Returns the proxy that records every message the processor sends to the controller; tests
	// clear it first so that only their own messages count.
	TestHost::ConnectionProxy& toController () { return *tessel.plugin ().toController (); }
};

TEST_F (Handlers, EventsAtANegativePositionPlayAtOnceOnlyWhileStopped)
{
	// The status byte carries channel bits 3, yet the note below is expected on channel 0.
	send (midiEventBody (-1.0, 0x93, 60, 64));
	send (midiEventBody (-0.5, 0x80, 60, 127));
	send (midiEventBody (-2.0, 0xB0, 74, 100));
	// All three play in this one block at offset 0, in the order they were sent: -0.5 comes second
	// even though -2.0 is earlier as a position.
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0 off60@0 cc74=100@0");
	const auto& out = tessel.plugin ().outputEvents ().events ();
	ASSERT_EQ (out.size (), 3u);
	EXPECT_EQ (out[0].noteOn.channel, 0);
	// The velocity is scaled by 1/127, so 64 becomes about 0.504, and the note off's 127 below
	// becomes exactly 1.0.
	EXPECT_FLOAT_EQ (out[0].noteOn.velocity, 64.f * (1.f / 127.f));
	EXPECT_FLOAT_EQ (out[1].noteOff.velocity, 1.f);
	EXPECT_EQ (out[2].type, 65535);
	EXPECT_EQ (out[2].midiCCOut.channel, 0);

	// Once the transport plays, a note at a negative position sent later produces no output.
	tessel.playFrom (0.0);
	tessel.block (kBlock);
	send (midiEventBody (-1.0, 0x90, 62, 100));
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
}

// A data byte above 127 drops the event; 0 and 127 are the edge values that still play.
TEST_F (Handlers, EventsWithValuesOutsideMidiAreDropped)
{
	struct
	{
		int status, first, second;
		const char* played;
	} const cases[] = {
	    {0x90, 127, 127, "on127@0"},  {0x90, 0xFF, 100, ""},   {0x90, 60, 0x80, ""},
	    {0x80, 60, 0xFF, ""},         {0x80, 127, 0, "off127@0"}, {0x90, 0, 0, "on0@0"},
	    {0x80, 0, 0, "off0@0"},       {0xB0, 0x80, 1, ""},     {0xB0, 7, 0xFF, ""},
	    {0xB0, 0, 127, "cc0=127@0"},
	};
	for (const auto& c : cases)
	{
		// Each case gets its own block, so the output holds at most that case's event.
		send (midiEventBody (-1.0, c.status, c.first, c.second));
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), c.played) << std::hex << c.status << " " << c.first << " " << c.second;
	}
	// Scheduled ones too; the connection stays.
	send (midiEventBody (1.0, 0x90, 0x80, 100));
	// The invalid scheduled note before this one is dropped on its own, and this valid one at the
	// same beat still plays when the host reaches beat 1.
	send (midiEventBody (1.0, 0x90, 61, 100));
	tessel.playFrom (1.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on61@0");
}

// Only positions below zero play at once; -0.0 compares equal to 0.0, so both notes wait in the
// schedule for beat 0.
TEST_F (Handlers, ZeroAndNegativeZeroAreScheduledNotPlayedAtOnce)
{
	send (midiEventBody (0.0, 0x90, 60, 100));
	send (midiEventBody (-0.0, 0x90, 61, 100));
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "");
	tessel.playFrom (0.0);
	tessel.block (kBlock);
	EXPECT_EQ (tessel.output (), "on60@0 on61@0");
}

// Each of these empties the schedule and releases what sounds, in the next block.
TEST_F (Handlers, ClearDawModeOffAndDisconnectReleaseSoundingNotes)
{
	// For each case the loop first leaves pitch 60 sounding from the schedule, then runs the
	// action, and checks for the release in the following block.
	struct
	{
		const char* what;
		std::function<void ()> act;
	} const cases[] = {
	    {"clear", [&] { send ({0x0C}); }},
	    {"DAW mode off", [&] { send ({0x08, 0x00}); }},
	    {"disconnect", [&] {
		     // The earlier records are cleared so that waitFor sees the status report that this
		     // close causes.
		     toController ().clearRecorded ();
		     peer.close ();
		     auto m = toController ().waitFor ("ServerStatusChanged", std::chrono::seconds (10));
		     ASSERT_TRUE (m);
		     EXPECT_EQ (TestHost::intAttribute (m, "Status"), 4);
		     // A fresh peer is needed for the remaining cases and for the fixture's send.
		     peer = tessel.connect ();
	     }},
	};
	for (const auto& c : cases)
	{
		send (midiEventBody (1.0, 0x90, 60, 100));
		send ({0x08, 0x01}); // DAW mode on keeps the schedule
		tessel.playFrom (1.0);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "on60@0") << c.what;
		c.act ();
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "off60@0") << c.what;
		// The schedule is empty: another pass over beat 1 plays nothing.
		tessel.playFrom (1.0);
		tessel.block (kBlock);
		EXPECT_EQ (tessel.output (), "") << c.what;
		// Stopping and running one block leaves a stopped transport, so the next case starts the
		// same way this one did.
		tessel.transport.setPlaying (false);
		tessel.block (kBlock);
	}
}

// Each body is a command byte followed by a value byte; 0xFF arrives as -1 for generation status
// and track index, while the DAW mode and enabled flags report 1 only for a value of 1, so 0x02
// and 0xFF both give 0.
TEST_F (Handlers, StateChangesReachTheControllerAsMessages)
{
	struct
	{
		Bytes body;
		const char* id;
		const char* attribute;
		int64 value;
	} const cases[] = {
	    {{0x04, 0x05}, "GenerationStatusChanged", "Value", 5},
	    {{0x04, 0xFF}, "GenerationStatusChanged", "Value", -1},
	    {{0x05, 0xFF}, "TrackIndexChanged", "Value", -1},
	    {{0x06, 0x03}, "KeyChanged", "Value", 3},
	    {{0x07, 0x01}, "ScaleChanged", "Value", 1},
	    {{0x08, 0x01}, "DAWModeChanged", "Value", 1},
	    {{0x08, 0x02}, "DAWModeChanged", "Value", 0},
	    {{0x09, 0x01}, "KeyEnabledChanged", "Value", 1},
	    {{0x0A, 0xFF}, "ScaleEnabledChanged", "Value", 0},
	};
	for (const auto& c : cases)
	{
		// This is cleared for each case so that exactly one message is expected per body.
		toController ().clearRecorded ();
		send (c.body);
		const auto messages = toController ().messages ();
		ASSERT_EQ (messages.size (), 1u) << c.id;
		EXPECT_STREQ (messages[0]->getMessageID (), c.id);
		EXPECT_EQ (TestHost::intAttribute (messages[0], c.attribute), c.value) << c.id;
	}
}

// A second client connects while the first still holds the link; closing the first produces status
// 4, and then status 3 once the waiting client is taken on.
TEST_F (Handlers, AWaitingClientIsServedWhenTheFirstLeaves)
{
	toController ().clearRecorded ();
	test::Peer second = test::Peer::connect (test::kLinkPort);
	peer.close ();
	// The last argument makes this wait for a status report after the first one already recorded.
	auto connected = toController ().waitFor ("ServerStatusChanged", std::chrono::seconds (10), 1);
	ASSERT_TRUE (connected);
	const auto statuses = toController ().messages ("ServerStatusChanged");
	ASSERT_EQ (statuses.size (), 2u);
	EXPECT_EQ (TestHost::intAttribute (statuses[0], "Status"), 4);
	EXPECT_EQ (TestHost::intAttribute (statuses[1], "Status"), 3);
}

TEST_F (Handlers, TitlesReachTheControllerCutTo255Characters)
{
	Bytes body {0x02};
	// The alphabet repeats, so the cut point shows in the text: 300 characters come in and the
	// first 255 go out.
	for (int i = 0; i < 300; ++i)
		body.push_back (static_cast<unsigned char> ('a' + i % 26));
	toController ().clearRecorded ();
	send (body);
	const auto messages = toController ().messages ("TextMessage");
	ASSERT_EQ (messages.size (), 1u);
	const auto text = TestHost::stringAttribute (messages[0], "Text");
	ASSERT_TRUE (text);
	// Body byte 0 is the command, so the text is bytes 1 through 255.
	EXPECT_EQ (*text, std::string (body.begin () + 1, body.begin () + 256));
}

// A frame is a four-byte big-endian length followed by the body; for example, Generate with Key 2
// and Scale 1 becomes length 3 and then 0x01 0x02 0x01. A command without its needed attributes
// still answers kResultOk but sends nothing. A value of 300 goes out as its low byte, 300 - 256 =
// 44 = 0x2C, and -1 goes out as 0xFF.
TEST_F (Handlers, TheEditorsCommandsReachTheApplicationAsFrames)
{
	struct Command
	{
		const char* id;
		std::vector<std::pair<const char*, int64>> attributes;
		tresult answer;
		Bytes frame; // empty: nothing is sent
	} const commands[] = {
	    {"Generate", {{"Key", 2}, {"Scale", 1}}, kResultOk, bytes ({0, 0, 0, 3, 0x01, 0x02, 0x01})},
	    {"Generate", {{"Key", 2}}, kResultOk, {}},
	    {"SkipNext", {}, kResultOk, bytes ({0, 0, 0, 1, 0x05})},
	    {"SkipPrevious", {}, kResultOk, bytes ({0, 0, 0, 1, 0x06})},
	    {"KeyOption", {{"Value", 300}}, kResultOk, bytes ({0, 0, 0, 2, 0x08, 0x2C})},
	    {"KeyOption", {}, kResultOk, {}},
	    {"ScaleOption", {{"Value", -1}}, kResultOk, bytes ({0, 0, 0, 2, 0x09, 0xFF})},
	    {"EnableDAWMode", {}, kResultOk, bytes ({0, 0, 0, 1, 0x0B})},
	    {"Unknown", {}, kResultFalse, {}},
	};
	for (const auto& c : commands)
	{
		auto message = tessel.host ().createMessage (c.id);
		for (const auto& [name, value] : c.attributes)
			message->getAttributes ()->setInt (name, value);
		EXPECT_EQ (tessel.plugin ().notifyComponent (message), c.answer) << c.id;
		// What arrives before the answer to a sync request is what the command sent.
		const auto frames = tessel.sync (peer);
		if (c.frame.empty ())
		{
			EXPECT_TRUE (frames.empty ()) << c.id;
		}
		else
		{
			ASSERT_EQ (frames.size (), 1u) << c.id;
			// frames[0] is a body, so it is framed again to compare it whole; comparing as hex
			// gives a readable failure.
			EXPECT_EQ (hex (tessel::frame (frames[0])), hex (c.frame)) << c.id;
		}
	}

	auto text = tessel.host ().createMessage ("TextMessage");
	TestHost::setStringAttribute (text, "Text", "hello");
	EXPECT_EQ (tessel.plugin ().notifyComponent (text), kResultOk);
	// A null message is refused outright, not treated as an unknown command.
	EXPECT_EQ (tessel.plugin ().notifyComponent (nullptr), kInvalidArgument);
}

} // namespace
