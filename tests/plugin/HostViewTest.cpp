// The module as a host hears it, through its real process. Block by block the host does what
// hosts do, at random: plays, stops, locates, loops a range, changes block size and tempo, sets
// Bypass, deactivates and activates, hands lists that refuse after a few events or no list at
// all. Meanwhile, on a thread of its own, the application sends what it sends, at random:
// scheduled notes and controllers, loop lengths, clears, DAW mode, notes at once, disconnects, and
// now and then bursts that fill the queue of events played at once or a block's room.
// A host model plays every block's list in time order and counts voices per pitch.
//
// After every block: the list never goes back in time, no note off comes for a pitch with no
// voice, and once the host has stopped and taken a whole block since, no voice started before
// the stop still sounds. A failure names its seed and block; TESSEL_HOST_VIEW_SEED=n runs that
// seed alone, TESSEL_HOST_VIEW_BLOCKS=n sets the blocks a seed runs.
#include "HostModel.h"
#include "Tessel.h"

#include "host/eventlist.h"
#include "host/messages.h"
#include "host/parameterchanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using tessel::Bytes;
using tessel::midiEventBody;
using test::operator+;

namespace {

#ifdef _WIN32
// Under Wine each of the application's sends takes a trip through Wine's server.
constexpr long kDefaultBlocks = 4000;
#else
constexpr long kDefaultBlocks = 20000;
#endif

long blocksPerSeed ()
{
	const char* text = std::getenv ("TESSEL_HOST_VIEW_BLOCKS");
	return text ? std::atol (text) : kDefaultBlocks;
}

std::vector<unsigned> seeds ()
{
	if (const char* text = std::getenv ("TESSEL_HOST_VIEW_SEED"))
		return {static_cast<unsigned> (std::strtoul (text, nullptr, 10))};
	return {1, 2, 3};
}

void append (Bytes& to, const Bytes& more)
{
	to.insert (to.end (), more.begin (), more.end ());
}

// A few pitches, so that notes of both kinds meet on them.
constexpr int kLowestPitch = 60;
constexpr int kPitches = 6;

// The application: random messages, each due at a block. The host plays a block only once the
// application has sent what was due before it, so a seed gives the same mix of messages per
// block; whether the link has handled them when the block runs is the threads' affair.
class Application
{
public:
	Application (tessel::Tessel& tessel, unsigned seed) : tessel (tessel), random (seed) {}

	void start ()
	{
		peer = tessel.connect ();
		thread = std::thread ([this] { run (); });
	}

	/** Before block n: waits until everything due before it has been sent. Host thread. */
	void awaitBlock (long n)
	{
		while (sentBefore.load () < n && !ended.load ())
			std::this_thread::yield ();
		blocksPlayed.store (n);
	}
	void setHostPlaying (bool playing) { hostPlaying.store (playing); }

	/** Ends the sending; the last connection is closed once the link has handled every message
	    on it. Empty, or what went wrong on the application's side. */
	std::string finish ()
	{
		done.store (true);
		thread.join ();
		return failure;
	}
	/** The status reports the controller had before that last close. */
	size_t statusReportsBeforeClose () const { return reportsBeforeClose; }

private:
	int pitch () { return kLowestPitch + static_cast<int> (random () % kPitches); }
	double uniform (double from, double to) { return std::uniform_real_distribution<double> (from, to) (random); }
	bool chance (double p) { return std::bernoulli_distribution (p) (random); }
	size_t statusReports () const
	{
		return tessel.plugin ().toController ()->messages ("ServerStatusChanged").size ();
	}

	void run ()
	{
		try
		{
			long dueAt = 0;
			while (!done.load ())
			{
				if (blocksPlayed.load () < dueAt)
				{
					std::this_thread::yield ();
					continue;
				}
				send ();
				dueAt += static_cast<long> (random () % 3);
				sentBefore.store (dueAt);
			}
			tessel.sync (peer);
			reportsBeforeClose = statusReports ();
			peer.close ();
		}
		catch (const std::exception& e)
		{
			failure = e.what ();
		}
		ended.store (true);
	}

	void send ()
	{
		const unsigned what = random () % 1000;
		if (what < 400)
		{
			// A note on the loop, its note off now and then before it in the list.
			const int note = pitch ();
			const double beat = uniform (0.0, loopLength);
			const Bytes on = tessel::frame (midiEventBody (beat, 0x90, note, 100));
			const Bytes off = tessel::frame (midiEventBody (beat + uniform (0.01, 1.0), 0x80, note, 0));
			peer.send (chance (0.2) ? off + on : on + off);
		}
		else if (what < 460)
			peer.send (tessel::frame (midiEventBody (uniform (0.0, loopLength), 0xB0, 1, 64)));
		else if (what < 580)
		{
			// Notes at once are for a stopped host; the application's view of it may be late.
			if (!hostPlaying.load () || chance (0.1))
				peer.send (tessel::frame (midiEventBody (-1.0, 0x90, pitch (), 100)));
			else
				peer.send (tessel::frame (midiEventBody (-1.0, 0xB0, 7, 100)));
		}
		else if (what < 850)
			peer.send (tessel::frame (midiEventBody (-1.0, 0x80, pitch (), 0)));
		else if (what < 860)
		{
			Bytes sweep;
			for (int n = 0; n < 128; ++n)
				sweep = sweep + tessel::frame (midiEventBody (-1.0, 0x80, n, 0));
			peer.send (sweep);
		}
		else if (what < 868)
			peer.send (tessel::frame ({0x0C}));
		else if (what < 900)
		{
			const double lengths[] = {0.5, 1.0, 2.0, 4.0, 8.0};
			loopLength = lengths[random () % 5];
			peer.send (tessel::frame (tessel::loopLengthBody (loopLength)));
		}
		else if (what < 910)
			peer.send (tessel::frame ({0x08, static_cast<unsigned char> (chance (0.7))}));
		else if (what < 911)
		{
			// More events to be played at once than the queue holds, a note among them.
			const int note = pitch ();
			Bytes burst = tessel::frame (midiEventBody (-1.0, hostPlaying.load () ? 0xB0 : 0x90, note, 100));
			for (int i = 0; i < 4200; ++i)
				append (burst, tessel::frame (midiEventBody (-1.0, 0xB0, 7, i % 128)));
			append (burst, tessel::frame (midiEventBody (-1.0, 0x80, note, 0)));
			peer.send (burst);
		}
		else if (what < 912)
		{
			// More of the schedule's events at one beat than a block has room for.
			const double beat = uniform (0.0, loopLength);
			Bytes burst;
			for (int i = 0; i < 4200; ++i)
				append (burst, tessel::frame (midiEventBody (beat, 0xB0, 1, i % 128)));
			peer.send (burst);
		}
		else if (what < 916)
		{
			// Gone, and back once the link has seen it go.
			const size_t before = statusReports ();
			peer.close ();
			tessel.plugin ().toController ()->waitFor ("ServerStatusChanged", std::chrono::seconds (10), before);
			peer = test::Peer::connect (test::kLinkPort);
		}
		else
			peer.send (tessel::frame ({0x03}));
	}

	tessel::Tessel& tessel;
	test::Peer peer;
	std::mt19937 random;
	double loopLength = 4.0;
	std::atomic<long> blocksPlayed {0};
	std::atomic<long> sentBefore {0};
	std::atomic<bool> hostPlaying {false};
	std::atomic<bool> done {false};
	std::atomic<bool> ended {false};
	size_t reportsBeforeClose = 0;
	std::string failure;
	std::thread thread;
};

class Host
{
public:
	Host (tessel::Tessel& tessel, unsigned seed) : tessel (tessel), random (seed)
	{
		bypassOn->add (2, 0, 1.0);
		bypassOff->add (2, 0, 0.0);
	}

	/** One block of random host behaviour; empty, or what the host model found wrong. */
	std::string block (long n)
	{
		changeTransport (n);
		auto& plugin = tessel.plugin ();
		if (chance (0.002))
		{
			plugin.setProcessing (false);
			plugin.setActive (false);
			plugin.setActive (true);
			plugin.setProcessing (true);
		}
		if (chance (0.02))
		{
			const size_t capacities[] = {1, 2, 3, 5, 1024};
			plugin.setOutputEventCapacity (capacities[random () % 5]);
		}
		const int sizes[] = {0, 1, 31, 64, 100, 256, 512, 1000, 2048, 4096, 6000, 8192};
		const int numSamples = sizes[random () % 12];
		passSomeThrough (numSamples);

		TestHost::ProcessOptions options;
		options.noOutputEvents = chance (0.05);
		const bool withContext = !chance (0.01);
		if (chance (0.005))
		{
			bypass = !bypass;
			options.inputParameterChanges = bypass ? bypassOn : bypassOff;
		}
		const size_t refusedBefore = plugin.outputEvents ().refused ();
		plugin.process (numSamples, withContext ? &tessel.transport.context () : nullptr, options);
		tessel.transport.advance (numSamples);

		const std::string fault = model.play (plugin.outputEvents ().events (), n);
		if (!fault.empty ())
			return fault;
		// The module has seen the stop once a block with a context did; a block whose list took
		// everything has ended what sounded then.
		if (stoppedAt >= 0 && withContext && !options.noOutputEvents && plugin.outputEvents ().refused () == refusedBefore)
		{
			const std::string left = model.soundingSince (stoppedAt);
			if (!left.empty ())
				return "stopped since block " + std::to_string (stoppedAt) + ", still sounding: " + left;
		}
		return {};
	}

	bool playing () const { return tessel.transport.playing (); }
	tessel::HostModel& hostModel () { return model; }

private:
	bool chance (double p) { return std::bernoulli_distribution (p) (random); }

	void changeTransport (long n)
	{
		auto& transport = tessel.transport;
		if (chance (0.01))
		{
			transport.setPlaying (!transport.playing ());
			stoppedAt = transport.playing () ? -1 : n;
		}
		if (chance (0.01))
			transport.locateMusic (std::uniform_real_distribution<double> (-1.0, 16.0) (random));
		if (chance (0.005))
		{
			// The host loops a range, or stops looping.
			cycleEnd = cycleEnd > 0 ? 0 : 1.0 + static_cast<double> (random () % 8);
			cycleStart = cycleEnd > 0 ? cycleEnd - 0.5 - static_cast<double> (random () % 3) : 0;
		}
		if (cycleEnd > 0 && transport.playing () && transport.context ().projectTimeMusic >= cycleEnd)
			transport.locateMusic (cycleStart);
		if (chance (0.005))
		{
			const double tempos[] = {90.0, 120.0, 147.5};
			transport.setTempo (tempos[random () % 3]);
		}
	}

	// The host's own MIDI, on the second event bus, in time order.
	void passSomeThrough (int numSamples)
	{
		if (!chance (0.1))
			return;
		int32 offset = 0;
		for (int i = 0, n = 1 + static_cast<int> (random () % 3); i < n; ++i)
		{
			offset += static_cast<int32> (random () % static_cast<unsigned> (numSamples / 3 + 1));
			Event e = TestHost::noteOn (std::min<int32> (offset, std::max (numSamples - 1, 0)), 40, 1.f);
			e.busIndex = 1;
			tessel.plugin ().inputEvents ().addEvent (e);
		}
	}

	tessel::Tessel& tessel;
	std::mt19937 random;
	tessel::HostModel model;
	IPtr<TestHost::ParameterChanges> bypassOn = owned (new TestHost::ParameterChanges);
	IPtr<TestHost::ParameterChanges> bypassOff = owned (new TestHost::ParameterChanges);
	bool bypass = false;
	long stoppedAt = 0;
	double cycleStart = 0;
	double cycleEnd = 0;
};

TEST (HostView, WhatTheHostHearsMatchesWhatTheModuleCounts)
{
	const long blocks = blocksPerSeed ();
	for (unsigned seed : seeds ())
	{
		SCOPED_TRACE ("seed " + std::to_string (seed));
		tessel::Tessel tessel;
		Host host (tessel, seed);
		Application application (tessel, seed + 1000);
		application.start ();

		std::string fault;
		long n = 0;
		for (; n < blocks && fault.empty (); ++n)
		{
			application.awaitBlock (n);
			fault = host.block (n);
			application.setHostPlaying (host.playing ());
		}
		ASSERT_EQ (application.finish (), "");
		ASSERT_EQ (fault, "") << "block " << n - 1;

		// The application has gone: what it left sounding ends once the host takes a block.
		auto status = tessel.plugin ().toController ()->waitFor ("ServerStatusChanged", std::chrono::seconds (10),
		                                                       application.statusReportsBeforeClose ());
		ASSERT_TRUE (status);
		EXPECT_EQ (TestHost::intAttribute (status, "Status"), 4);
		tessel.plugin ().setOutputEventCapacity (1024);
		tessel.transport.setPlaying (false);
		for (int i = 0; i < 2; ++i, ++n)
		{
			tessel.block (512);
			ASSERT_EQ (host.hostModel ().play (tessel.plugin ().outputEvents ().events (), n), "") << "block " << n;
		}
		EXPECT_EQ (host.hostModel ().sounding (), "");
	}
}

} // namespace
