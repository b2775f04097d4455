// The plug-in loaded from its bundle by the test host, driven block by block, with a companion
// client on the link's port.
#pragma once

#include "host/hostcontext.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/transport.h"

#include "../link/TestPeer.h"
#include "EventText.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tessel {

using test::Bytes;

/** Frame bodies the companion application sends, built from the wire tables. */
Bytes midiEventBody (double beat, int status, int data1, int data2);
Bytes loopLengthBody (double beats);
Bytes frame (const Bytes& body);

class Tessel
{
public:
	static constexpr double kRate = 48000;

	/** Loads the bundle, creates and connects processor and controller, sets up processing at
	    48 kHz and, if asked, activates (which starts the link). */
	explicit Tessel (bool activate = true);
	~Tessel ();

	TestHost::PluginInstance& plugin () { return *instance; }
	TestHost::Module& module () { return *mod; }
	TestHost::HostContext& host () { return *hostContext; }
	TestHost::Transport transport {kRate, 120.0};

	/** A companion client, connected once the processor has reported the connection. */
	test::Peer connect ();
	/** Frames the client has received until the processor answered a sync request, which
	    also proves every frame sent before it has been handled. */
	std::vector<Bytes> sync (test::Peer& peer);
	/** Sends MIDI events at beats (status, note, velocity), then syncs. */
	void schedule (test::Peer& peer, const std::vector<Bytes>& bodies);

	/** One block at the transport's position; the transport moves on afterwards. */
	void block (int numSamples, const TestHost::ProcessOptions& options = {});
	/** The last block's output, as "on60@0 off60@3000 cc7=127@0 ...", bus shown when not 0. */
	std::string output () const;
	/** Plays from beat at 120 bpm until the next block starts at beat. */
	void playFrom (double beat);

private:
	std::unique_ptr<TestHost::Module> mod;
	std::unique_ptr<TestHost::HostContext> hostContext;
	std::unique_ptr<TestHost::PluginInstance> instance;
};

} // namespace tessel
