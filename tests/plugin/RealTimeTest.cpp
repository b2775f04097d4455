// What the audio thread may not do: allocate once it runs. The module is loaded from its bundle
// and driven through every path a block can take, with a companion client connected.
#include "AllocationCounter.h"
#include "Tessel.h"

#include "host/eventlist.h"
#include "host/parameterchanges.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using tessel::Bytes;
using tessel::midiEventBody;

namespace {

TEST (RealTime, TheAudioThreadAllocatesNothingAfterItsFirstBlock)
{
#ifdef _WIN32
	GTEST_SKIP () << "the module carries its own C++ runtime here, which the counter cannot see";
#endif
	tessel::Tessel tessel;
	test::Peer peer = tessel.connect ();
	// A four-beat loop of notes and controllers.
	std::vector<Bytes> bodies {tessel::loopLengthBody (4.0)};
	for (int i = 0; i < 64; ++i)
	{
		bodies.push_back (midiEventBody (i / 16.0, 0x90, 40 + i % 48, 100));
		bodies.push_back (midiEventBody (i / 16.0 + 1 / 32.0, 0x80, 40 + i % 48, 0));
		bodies.push_back (midiEventBody (i / 16.0, 0xB0, 1, i));
	}
	tessel.schedule (peer, bodies);

	// The host passes more MIDI through than its output list takes.
	auto input = owned (new TestHost::EventList (16));
	auto output = owned (new TestHost::EventList (8));
	auto bypassOn = owned (new TestHost::ParameterChanges);
	bypassOn->add (2, 0, 1.0);
	auto bypassOff = owned (new TestHost::ParameterChanges);
	bypassOff->add (2, 0, 0.0);
	auto& transport = tessel.transport;
	transport.setChord (48, 60, 0x148);
	tessel.playFrom (0.0);

	auto block = [&] (int i) {
		input->clear ();
		output->clear ();
		for (int16 e = 0; e < 10; ++e)
		{
			Event thru = TestHost::noteOn (e, static_cast<int16> (60 + e), 1.f);
			input->addEvent (thru);
		}
		// A new tempo every block, a jump back now and then, a stop and start, Bypass on and off.
		transport.setTempo (i % 2 ? 120.0 : 121.0);
		transport.setChord (48, 60, static_cast<int16> (0x148 + i % 2));
		if (i % 100 == 99)
			transport.locateMusic (transport.context ().projectTimeMusic - 2.0);
		transport.setPlaying (i % 500 != 499);
		ProcessData data;
		data.numSamples = 512;
		data.inputEvents = input;
		data.outputEvents = output;
		data.processContext = &transport.context ();
		data.inputParameterChanges = i % 300 == 150 ? bypassOn : i % 300 == 0 ? bypassOff : nullptr;
		{
			alloc::CountingScope counting;
			tessel.plugin ().processor ()->process (data);
		}
		transport.advance (512);
	};

	block (0);
	for (int i = 1; i < 3000; ++i)
	{
		// The application asks for the transport: the answer goes out from the audio thread.
		if (i % 50 == 0)
			peer.send (tessel::frame ({0x03}));
		block (i);
	}
	EXPECT_EQ (alloc::counted (), 0u);
	EXPECT_GT (output->refused (), 0u);
}

} // namespace
