// AudioEffect: bus helpers, speaker arrangements, sample sizes, processing set-up and the
// interfaces it answers.
#include "public.sdk/source/vst/vstaudioeffect.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Exposes the protected processSetup so tests can see what setupProcessing kept.
class Effect : public AudioEffect
{
public:
	const ProcessSetup& setup () const { return processSetup; }
};

// Widens the accepted sample sizes to 32 and 64 bit, to show that setupProcessing asks the
// subclass's canProcessSampleSize.
class Effect64 : public Effect
{
public:
	tresult PLUGIN_API canProcessSampleSize (int32 size) SMTG_OVERRIDE
	{
		return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
	}
};

/** An instrument: stereo out, 16-channel event in and out. */
IPtr<Effect> makeInstrument ()
{
	// owned adopts the reference new creates, so the returned IPtr holds the object's only
	// reference.
	auto fx = owned (new Effect);
	fx->initialize (nullptr);
	fx->addAudioOutput (STR16 ("Stereo Out"), SpeakerArr::kStereo);
	// No channel count is given here; the bus test expects this bus to report 16 channels.
	fx->addEventInput (STR16 ("MIDI In"));
	fx->addEventOutput (STR16 ("MIDI Out"), 16);
	// One channel, bus type kAux and flags 0; the bus test checks that all three are reported as
	// given.
	fx->addEventInput (STR16 ("Event In"), 1, kAux, 0);
	return fx;
}

/** An effect with a mono input and a stereo output. */
IPtr<Effect> makeMonoToStereo ()
{
	auto fx = owned (new Effect);
	fx->initialize (nullptr);
	fx->addAudioInput (STR16 ("Mono In"), SpeakerArr::kMono);
	fx->addAudioOutput (STR16 ("Stereo Out"), SpeakerArr::kStereo);
	return fx;
}

} // namespace

// Bus counts, per-bus info and the index-checked getters of the instrument; an index past the end
// or a negative one yields nullptr.
TEST (AudioEffectBuses, HelpersAddBusesThatTheComponentReports)
{
	auto fx = makeInstrument ();
	EXPECT_EQ (fx->getBusCount (kAudio, kInput), 0);
	EXPECT_EQ (fx->getBusCount (kAudio, kOutput), 1);
	EXPECT_EQ (fx->getBusCount (kEvent, kInput), 2);
	EXPECT_EQ (fx->getBusCount (kEvent, kOutput), 1);

	BusInfo info {};
	ASSERT_EQ (fx->getBusInfo (kAudio, kOutput, 0, info), kResultTrue);
	EXPECT_EQ (info.channelCount, 2);
	EXPECT_EQ (info.busType, kMain);
	EXPECT_EQ (info.flags, static_cast<uint32> (BusInfo::kDefaultActive));
	ASSERT_EQ (fx->getBusInfo (kEvent, kInput, 0, info), kResultTrue);
	EXPECT_EQ (info.channelCount, 16) << "16 channels by default";
	ASSERT_EQ (fx->getBusInfo (kEvent, kInput, 1, info), kResultTrue);
	EXPECT_EQ (info.channelCount, 1);
	EXPECT_EQ (info.busType, kAux);
	EXPECT_EQ (info.flags, 0u);

	EXPECT_NE (fx->getAudioOutput (0), nullptr);
	EXPECT_NE (fx->getEventInput (1), nullptr);
	EXPECT_EQ (fx->getAudioOutput (1), nullptr);
	EXPECT_EQ (fx->getAudioInput (0), nullptr);
	EXPECT_EQ (fx->getEventOutput (-1), nullptr);
	fx->terminate ();
}

// A set is accepted only when it names exactly one arrangement per bus, each with that bus's
// channel count; which speakers are set does not matter, so kSpeakerC passes as mono and
// kStereoSurround as stereo.
TEST (AudioEffectBuses, AcceptsOnlyArrangementsWithTheBusesChannelCounts)
{
	struct Case
	{
		const char* what;
		std::vector<SpeakerArrangement> ins;
		std::vector<SpeakerArrangement> outs;
		tresult expected;
	};
	const Case cases[] = {
	    {"mono in, stereo out", {SpeakerArr::kMono}, {SpeakerArr::kStereo}, kResultTrue},
	    {"other speakers, same counts", {kSpeakerC}, {SpeakerArr::kStereoSurround}, kResultTrue},
	    {"stereo in", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
	    {"mono out", {SpeakerArr::kMono}, {SpeakerArr::kMono}, kResultFalse},
	    {"5.1 out", {SpeakerArr::kMono}, {SpeakerArr::k51}, kResultFalse},
	    {"empty in", {SpeakerArr::kEmpty}, {SpeakerArr::kStereo}, kResultFalse},
	    {"no input named", {}, {SpeakerArr::kStereo}, kResultFalse},
	    {"nothing named", {}, {}, kResultFalse},
	    {"a bus too many", {SpeakerArr::kMono}, {SpeakerArr::kStereo, SpeakerArr::kStereo}, kResultFalse},
	};
	for (const auto& c : cases)
	{
		auto fx = makeMonoToStereo ();
		// Copied because setBusArrangements takes non-const pointers and the cases are const.
		auto ins = c.ins;
		auto outs = c.outs;
		EXPECT_EQ (fx->setBusArrangements (ins.data (), static_cast<int32> (ins.size ()), outs.data (),
		                                   static_cast<int32> (outs.size ())),
		           c.expected)
		    << c.what;
		// Read back either way, to show that an accepted set is stored and a refused one leaves
		// the buses as built.
		SpeakerArrangement in = 0, out = 0;
		ASSERT_EQ (fx->getBusArrangement (kInput, 0, in), kResultTrue);
		ASSERT_EQ (fx->getBusArrangement (kOutput, 0, out), kResultTrue);
		if (c.expected == kResultTrue)
		{
			EXPECT_EQ (in, c.ins[0]) << c.what;
			EXPECT_EQ (out, c.outs[0]) << c.what;
		}
		else
		{
			EXPECT_EQ (in, SpeakerArr::kMono) << c.what << ": a refusal changes nothing";
			EXPECT_EQ (out, SpeakerArr::kStereo) << c.what << ": a refusal changes nothing";
		}
		fx->terminate ();
	}
}

TEST (AudioEffectBuses, InstrumentArrangementsAndBadArguments)
{
	auto fx = makeInstrument ();
	SpeakerArrangement stereo = SpeakerArr::kStereo;
	SpeakerArrangement mono = SpeakerArr::kMono;
	// The instrument has no audio input, so zero inputs with a null array is a full match; one
	// input named is one too many.
	EXPECT_EQ (fx->setBusArrangements (nullptr, 0, &stereo, 1), kResultTrue);
	EXPECT_EQ (fx->setBusArrangements (nullptr, 0, &mono, 1), kResultFalse);
	EXPECT_EQ (fx->setBusArrangements (&stereo, 1, &stereo, 1), kResultFalse);
	// A negative count, or a null array with a positive count, is an argument error rather than a
	// refusal.
	EXPECT_EQ (fx->setBusArrangements (nullptr, -1, &stereo, 1), kInvalidArgument);
	EXPECT_EQ (fx->setBusArrangements (nullptr, 0, &stereo, -1), kInvalidArgument);
	EXPECT_EQ (fx->setBusArrangements (nullptr, 0, nullptr, 1), kInvalidArgument);

	SpeakerArrangement arr = 0;
	EXPECT_EQ (fx->getBusArrangement (kOutput, 0, arr), kResultTrue);
	EXPECT_EQ (arr, SpeakerArr::kStereo);
	// Index 1 is past the single output bus, there is no audio input bus at all, and 7 is neither
	// direction.
	EXPECT_EQ (fx->getBusArrangement (kOutput, 1, arr), kInvalidArgument);
	EXPECT_EQ (fx->getBusArrangement (kOutput, -1, arr), kInvalidArgument);
	EXPECT_EQ (fx->getBusArrangement (kInput, 0, arr), kInvalidArgument);
	EXPECT_EQ (fx->getBusArrangement (7, 0, arr), kInvalidArgument);
	fx->terminate ();
}

// A setup with an accepted sample size is stored whole; a refused one leaves the last stored setup
// in place.
TEST (AudioEffectProcessing, SampleSizesAndSetup)
{
	auto fx = makeInstrument ();
	EXPECT_EQ (fx->canProcessSampleSize (kSample32), kResultTrue);
	// The base class takes only 32-bit samples; 64-bit and the unknown size 5 are refused.
	EXPECT_EQ (fx->canProcessSampleSize (kSample64), kResultFalse);
	EXPECT_EQ (fx->canProcessSampleSize (5), kResultFalse);

	ProcessSetup setup {kOffline, kSample32, 512, 96000.0};
	ASSERT_EQ (fx->setupProcessing (setup), kResultOk);
	EXPECT_EQ (fx->setup ().sampleRate, 96000.0);
	EXPECT_EQ (fx->setup ().maxSamplesPerBlock, 512);
	EXPECT_EQ (fx->setup ().processMode, kOffline);

	ProcessSetup wide {kRealtime, kSample64, 64, 48000.0};
	// setupProcessing checks the sample size through canProcessSampleSize, so this kSample64 setup
	// is refused.
	EXPECT_EQ (fx->setupProcessing (wide), kResultFalse);
	EXPECT_EQ (fx->setup ().sampleRate, 96000.0) << "a refused setup is not kept";

	auto fx64 = owned (new Effect64);
	EXPECT_EQ (fx64->setupProcessing (wide), kResultOk) << "the subclass's sample sizes decide";
	EXPECT_EQ (fx64->setup ().symbolicSampleSize, kSample64);

	// Base-class defaults: no latency, no tail, no context requirements, and activation and
	// processing switch without error.
	EXPECT_EQ (fx->getLatencySamples (), 0u);
	EXPECT_EQ (fx->getTailSamples (), 0u);
	EXPECT_EQ (fx->getProcessContextRequirements (), 0u);
	EXPECT_EQ (fx->setActive (true), kResultOk);
	EXPECT_EQ (fx->setProcessing (true), kResultOk);
	EXPECT_EQ (fx->setProcessing (false), kResultOk);
	EXPECT_EQ (fx->setActive (false), kResultOk);
	fx->terminate ();
}

TEST (AudioEffectInterfaces, AnswersTheProcessorAndComponentInterfaces)
{
	auto fx = owned (new Effect);
	FUnknown* identity = nullptr;
	// Every successful query hands out a reference; each is released below so the final count can
	// be checked.
	ASSERT_EQ (fx->queryInterface (FUnknown::iid.toTUID (), reinterpret_cast<void**> (&identity)), kResultOk);

	const TUID* answered[] = {&IAudioProcessor::iid.toTUID (), &IProcessContextRequirements::iid.toTUID (),
	                          &IComponent::iid.toTUID (), &IPluginBase::iid.toTUID (),
	                          &IConnectionPoint::iid.toTUID (), &FUnknown::iid.toTUID ()};
	for (auto* iid : answered)
	{
		FUnknown* obj = nullptr;
		ASSERT_EQ (fx->queryInterface (*iid, reinterpret_cast<void**> (&obj)), kResultOk);
		ASSERT_NE (obj, nullptr);
		// Every interface leads back to the same object.
		FUnknown* back = nullptr;
		ASSERT_EQ (obj->queryInterface (FUnknown::iid.toTUID (), reinterpret_cast<void**> (&back)), kResultOk);
		EXPECT_EQ (back, identity);
		back->release ();
		obj->release ();
	}
	// Starts non-null so the check after the refused query proves queryInterface cleared it.
	void* obj = &obj;
	EXPECT_EQ (fx->queryInterface (IEditController::iid.toTUID (), &obj), kNoInterface);
	EXPECT_EQ (obj, nullptr);
	identity->release ();
	// Once every answer is released only the reference from owned remains, so an addRef and
	// release pair returns 1.
	fx->addRef ();
	EXPECT_EQ (fx->release (), 1u) << "every answer's reference was given back";
}
