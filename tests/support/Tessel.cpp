/*
 * Support for driving the plug-in in tests. Tessel loads the bundle, creates the processor and
 * controller through the test host, and sets up processing at kRate with blocks of up to 8192
 * samples. A test connects a companion peer with connect, which returns once the processor reports
 * Status 3 in a ServerStatusChanged message. The peer exchanges length-prefixed frames built by
 * frame, midiEventBody and loopLengthBody. sync sends a one-byte request and collects frames until
 * the reply, so schedule knows its frames were handled. block runs one process call at the
 * transport's position and then advances the transport, and output renders the resulting events as
 * text.
 */
#include "Tessel.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "host/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#ifdef __linux__
#include <dlfcn.h>
#endif

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tessel {

namespace {

// Writes the 8 bytes of a double least significant first: in memory order on a little-endian
// machine, reversed on a big-endian one. The probe reads the first byte of the 16-bit value 1,
// which is 1 only on little-endian.
Bytes doubleBytes (double value)
{
	unsigned char raw[8];
	std::memcpy (raw, &value, 8);
	Bytes out;
	// Little endian on the wire, whatever this machine is.
	const uint16 probe = 1;
	const bool littleEndian = *reinterpret_cast<const unsigned char*> (&probe) == 1;
	for (int i = 0; i < 8; ++i)
		out.push_back (raw[littleEndian ? i : 7 - i]);
	return out;
}

// The module's editor draws with cairo, whose pixman allocates when it is loaded and frees nothing
// when it is unloaded. Each test unloads the module; kept loaded for the whole run, as in hosts that
// draw with cairo themselves, pixman leaks nothing.
void keepPixmanLoaded ()
{
#ifdef __linux__
	// RTLD_NODELETE keeps the library mapped even after dlclose, and the function-local static
	// makes the dlopen happen once per process. A failed dlopen yields null, which is ignored.
	static void* const pixman = dlopen ("libpixman-1.so.0", RTLD_NOW | RTLD_NODELETE);
	(void) pixman;
#endif
}

} // namespace

Bytes midiEventBody (double beat, int status, int data1, int data2)
{
	// Body layout is a leading 0x01 byte, the beat as 8 little-endian bytes, then status, data1
	// and data2 truncated to one byte each: 12 bytes in all.
	Bytes body {0x01};
	const Bytes position = doubleBytes (beat);
	body.insert (body.end (), position.begin (), position.end ());
	body.push_back (static_cast<unsigned char> (status));
	body.push_back (static_cast<unsigned char> (data1));
	body.push_back (static_cast<unsigned char> (data2));
	return body;
}

Bytes loopLengthBody (double beats)
{
	Bytes body {0x0D};
	const Bytes length = doubleBytes (beats);
	body.insert (body.end (), length.begin (), length.end ());
	return body;
}

Bytes frame (const Bytes& body)
{
	// Prefixes the body with its length as 4 bytes, most significant first: a 12-byte body gets 00
	// 00 00 0C.
	const auto n = static_cast<uint32> (body.size ());
	Bytes out {static_cast<unsigned char> (n >> 24), static_cast<unsigned char> (n >> 16),
	           static_cast<unsigned char> (n >> 8), static_cast<unsigned char> (n)};
	out.insert (out.end (), body.begin (), body.end ());
	return out;
}

Tessel::Tessel (bool activate)
{
	keepPixmanLoaded ();
	std::string error;
	mod = TestHost::Module::load (QUORVANTA_TESSEL_BUNDLE, error);
	if (!mod)
		throw std::runtime_error ("cannot load the bundle: " + error);
	hostContext = std::make_unique<TestHost::HostContext> ();
	mod->setHostContext (static_cast<IHostApplication*> (hostContext.get ()));
	const auto processorClass = mod->findClass (kVstAudioEffectClass);
	if (!processorClass)
		throw std::runtime_error ("no processor class");
	instance = TestHost::PluginInstance::create (*mod, *hostContext, processorClass->cid, error);
	if (!instance)
		throw std::runtime_error ("cannot create the plug-in: " + error);
	instance->setupProcessing (kRate, 8192);
	if (activate)
	{
		instance->setActive (true);
		instance->setProcessing (true);
	}
}

// Members are destroyed in reverse order, so hostContext would go before mod; resetting here
// releases the instance, then the module, while hostContext still exists.
Tessel::~Tessel ()
{
	instance.reset ();
	mod.reset ();
}

test::Peer Tessel::connect ()
{
	// Counts the reports already recorded, so the wait starts at the first one that comes after
	// this connection.
	auto connectedBefore = instance->toController ()->messages ("ServerStatusChanged").size ();
	test::Peer peer = test::Peer::connect (test::kLinkPort);
	// Wait for the processor's own report, so that nothing sent later can race the connection.
	for (auto n = connectedBefore;; ++n)
	{
		// n indexes the recorded reports; each pass waits up to 10 s for the next one and skips
		// those with another Status.
		auto message = instance->toController ()->waitFor ("ServerStatusChanged", std::chrono::seconds (10), n);
		if (!message)
			throw std::runtime_error ("no connection reported");
		if (TestHost::intAttribute (message, "Status") == 3)
			break;
	}
	return peer;
}

std::vector<Bytes> Tessel::sync (test::Peer& peer)
{
	peer.send (frame ({0x0B}));
	std::vector<Bytes> before;
	for (;;)
	{
		auto body = peer.readFrame (std::chrono::seconds (10));
		if (!body)
			throw std::runtime_error ("no transport-sync reply");
		// A frame beginning 0x0A ends the wait and is not returned; every other frame, empty ones
		// included, goes into the result.
		if (!body->empty () && (*body)[0] == 0x0A)
			return before;
		before.push_back (*body);
	}
}

void Tessel::schedule (test::Peer& peer, const std::vector<Bytes>& bodies)
{
	Bytes all;
	for (const Bytes& body : bodies)
	{
		const Bytes f = frame (body);
		all.insert (all.end (), f.begin (), f.end ());
	}
	// All frames go out in one send, then sync confirms they were handled; the frames sync
	// collects are dropped.
	peer.send (all);
	sync (peer);
}

void Tessel::block (int numSamples, const TestHost::ProcessOptions& options)
{
	// Runs at the transport's current position, then advances by the same count, so successive
	// calls make a continuous timeline.
	instance->process (numSamples, &transport.context (), options);
	transport.advance (numSamples);
}

void Tessel::playFrom (double beat)
{
	transport.locateMusic (beat);
	transport.setPlaying (true);
}

std::string Tessel::output () const
{
	std::string text;
	for (const Event& e : instance->outputEvents ().events ())
		text += (text.empty () ? "" : " ") + describe (e);
	return text;
}

} // namespace tessel
