/*
 * Runs one plug-in in real time. play loads the bundle, creates the first audio module class,
 * activates it and processes fixed-size blocks paced by steady_clock. Along the way it drives a
 * Transport that starts and stops rolling at block indices derived from the options. After each
 * block it prints the plug-in's output events at their absolute sample and beat, and the
 * controller messages not yet shown.
 */
#include "host/play.h"

#include "host/hostcontext.h"
#include "host/messages.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/transport.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace TestHost {

namespace {

void printEvent (const Event& e, TSamples blockStart, double samplesPerBeat)
{
	// sampleOffset is relative to the block, so the block's project time is added. At 48 kHz and
	// 120 bpm, samplesPerBeat is 24000, so offset 100 in a block starting at 48000 prints sample
	// 48100, beat 2.004.
	const TSamples at = blockStart + e.sampleOffset;
	const double beat = static_cast<double> (at) / samplesPerBeat;
	switch (e.type)
	{
		case Event::kNoteOnEvent:
			std::printf ("host: note on  %3d velocity %.2f at sample %lld (beat %.3f)\n", e.noteOn.pitch,
			             e.noteOn.velocity, static_cast<long long> (at), beat);
			break;
		case Event::kNoteOffEvent:
			std::printf ("host: note off %3d velocity %.2f at sample %lld (beat %.3f)\n", e.noteOff.pitch,
			             e.noteOff.velocity, static_cast<long long> (at), beat);
			break;
		case Event::kLegacyMIDICCOutEvent:
			std::printf ("host: control %d = %d at sample %lld (beat %.3f)\n", e.midiCCOut.controlNumber,
			             e.midiCCOut.value, static_cast<long long> (at), beat);
			break;
		default:
			std::printf ("host: event of type %u at sample %lld\n", e.type, static_cast<long long> (at));
	}
}

void printMessage (IMessage* message)
{
	std::string text = message->getMessageID () ? message->getMessageID () : "(no id)";
	// Only the Status and Value integers and the Text string are printed; other attributes are
	// left out.
	for (const char* attribute : {"Status", "Value"})
		if (auto value = intAttribute (message, attribute))
			text += std::string (" ") + attribute + "=" + std::to_string (*value);
	if (auto value = stringAttribute (message, "Text"))
		text += " Text=\"" + *value + "\"";
	std::printf ("host: controller <- %s\n", text.c_str ());
}

} // namespace

int play (const std::string& bundle, const PlayOptions& options)
{
	HostContext host;
	std::string error;
	auto module = Module::load (bundle, error);
	if (!module)
	{
		std::fprintf (stderr, "%s: %s\n", bundle.c_str (), error.c_str ());
		return 1;
	}
	// Done before findClass and create, so the factory already has the context when the instance
	// is made.
	module->setHostContext (&host);
	auto processorClass = module->findClass (kVstAudioEffectClass);
	if (!processorClass)
	{
		std::fprintf (stderr, "%s: no audio module class\n", bundle.c_str ());
		return 1;
	}
	auto plugin = PluginInstance::create (*module, host, processorClass->cid, error);
	if (!plugin)
	{
		std::fprintf (stderr, "%s: %s\n", bundle.c_str (), error.c_str ());
		return 1;
	}
	plugin->setupProcessing (options.sampleRate, options.blockSize);
	plugin->setActive (true);
	plugin->setProcessing (true);
	std::printf ("host: \"%s\" active, %.0f Hz, blocks of %d samples\n", processorClass->name.c_str (),
	             options.sampleRate, options.blockSize);
	std::fflush (stdout);

	Transport transport (options.sampleRate, options.tempo);
	const double samplesPerBeat = options.sampleRate * 60.0 / options.tempo;
	const auto blockTime = std::chrono::duration<double> (options.blockSize / options.sampleRate);
	// The seconds options become block indices, truncated. For example, 1 s at 48000 Hz with
	// 512-sample blocks gives 93.75, so rollAt is 93.
	const auto rollAt = static_cast<long long> (options.startAfter * options.sampleRate / options.blockSize);
	const auto stopAt = rollAt + static_cast<long long> (options.seconds * options.sampleRate / options.blockSize);
	// Half a second of blocks is processed after the stop, so events the plug-in emits once the
	// transport has stopped still get printed.
	const auto endAt = stopAt + static_cast<long long> (0.5 * options.sampleRate / options.blockSize);
	size_t messagesShown = 0;
	auto next = std::chrono::steady_clock::now ();

	for (long long block = 0; block < endAt; ++block)
	{
		if (block == rollAt)
		{
			transport.setPlaying (true);
			std::printf ("host: transport rolling at %.1f bpm\n", options.tempo);
		}
		if (block == stopAt)
		{
			transport.setPlaying (false);
			std::printf ("host: transport stopped\n");
		}
		// Read before advance, so printed positions are measured from this block's start.
		const TSamples blockStart = transport.context ().projectTimeSamples;
		plugin->process (options.blockSize, &transport.context ());
		transport.advance (options.blockSize);
		for (const Event& e : plugin->outputEvents ().events ())
			printEvent (e, blockStart, samplesPerBeat);
		const auto messages = plugin->toController ()->messages ();
		// messagesShown carries over between blocks, so only messages added since the last print
		// are shown.
		for (; messagesShown < messages.size (); ++messagesShown)
			printMessage (messages[messagesShown]);
		std::fflush (stdout);

		// The deadline advances from the first now() by whole block durations, so processing time
		// does not add up as drift. If a block runs late, sleep_until returns at once until the
		// schedule catches up.
		next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
		std::this_thread::sleep_until (next);
	}
	plugin->shutdown ();
	std::printf ("host: done\n");
	return 0;
}

} // namespace TestHost
