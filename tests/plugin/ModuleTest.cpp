// The module as a host first meets it: factory records, the processor's buses and state, the
// controller's parameter, unit and state.
#include "Tessel.h"

#include "host/messages.h"
#include "host/parameterchanges.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Bytes8 = std::vector<uint8>;

namespace {

// These are the factory's fixed records, compared as plain strings.
TEST (Module, FactoryRecords)
{
	tessel::Tessel tessel (false);
	const auto info = tessel.module ().factoryInfo ();
	EXPECT_EQ (info.vendor, "Quorvanta");
	EXPECT_EQ (info.email, "mailto:");
	EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);

	// The processor's class comes first and the controller's second, and the checks below index
	// them in that order.
	const auto classes = tessel.module ().classes ();
	ASSERT_EQ (classes.size (), 2u);
	struct
	{
		const char* name;
		const char* category;
		const char* subCategories;
		uint32 flags;
	} const expected[] = {
	    {"Quorvanta Tessel", "Audio Module Class", "Instrument|Synth", 1},
	    {"Quorvanta TesselController", "Component Controller Class", "", 0},
	};
	// Both classes share cardinality, an empty vendor and the same version strings; only their
	// name, category, subcategories and flags differ.
	for (size_t i = 0; i < 2; ++i)
	{
		EXPECT_EQ (classes[i].name, expected[i].name);
		EXPECT_EQ (classes[i].category, expected[i].category);
		EXPECT_EQ (classes[i].subCategories, expected[i].subCategories);
		EXPECT_EQ (classes[i].classFlags, expected[i].flags);
		EXPECT_EQ (classes[i].cardinality, PClassInfo::kManyInstances);
		EXPECT_EQ (classes[i].vendor, "");
		EXPECT_EQ (classes[i].version, "1.0.2.0");
		EXPECT_EQ (classes[i].sdkVersion, "VST 3.7.12");
	}
	EXPECT_NE (classes[0].cid, classes[1].cid);

	// The processor names the controller's class.
	TUID controllerClass;
	// A host pairs the two classes through this id, so it must equal the second class's id.
	ASSERT_EQ (tessel.plugin ().component ()->getControllerClassId (controllerClass), kResultOk);
	EXPECT_EQ (FUID::fromTUID (controllerClass), classes[1].cid);
}

TEST (Module, GetPluginFactorySharesOneFactory)
{
	tessel::Tessel tessel (false);
	using GetFactory = IPluginFactory* (PLUGIN_API*) ();
	// The exported entry point is looked up by name, so a change to its export shows up here as a
	// null.
	auto get = reinterpret_cast<GetFactory> (tessel.module ().symbol ("GetPluginFactory"));
	ASSERT_TRUE (get);
	IPluginFactory* first = get ();
	IPluginFactory* second = get ();
	// Repeated calls return one object, the same one the test host loaded.
	EXPECT_EQ (first, second);
	EXPECT_EQ (first, tessel.module ().factory ());
	// The module's own reference and ours: two more than the test host's one.
	first->addRef ();
	EXPECT_EQ (first->release (), 3u);
	first->release ();
	second->release ();
}

// The processor has no audio input and one stereo output, two event inputs of 16 and 1 channels,
// and one event output; every bus is a main bus that is active by default.
TEST (Processor, BusesStateAndProcessingAnswers)
{
	tessel::Tessel tessel (false);
	auto& plugin = tessel.plugin ();

	// Builds "name/channels" entries joined by ", ", and checks each bus's type and flags along
	// the way.
	auto names = [&] (MediaType type, BusDirection dir) {
		std::string text;
		for (const BusInfo& bus : plugin.buses (type, dir))
		{
			text += (text.empty () ? "" : ", ") + TestHost::toUtf8 (bus.name) + "/" +
			        std::to_string (bus.channelCount);
			EXPECT_EQ (bus.busType, kMain);
			EXPECT_EQ (bus.flags, BusInfo::kDefaultActive);
		}
		return text;
	};
	EXPECT_EQ (names (kAudio, kInput), "");
	EXPECT_EQ (names (kAudio, kOutput), "Stereo Out/2");
	EXPECT_EQ (names (kEvent, kInput), "MIDI In/16, Event In/1");
	EXPECT_EQ (names (kEvent, kOutput), "MIDI Out/16");

	Bytes8 state;
	ASSERT_EQ (plugin.getComponentState (state), kResultOk);
	// The default state is four zero bytes, and an empty state is accepted without error.
	EXPECT_EQ (state, (Bytes8 {0, 0, 0, 0}));
	EXPECT_EQ (plugin.setComponentState ({}), kResultOk);

	EXPECT_EQ (plugin.processor ()->canProcessSampleSize (kSample32), kResultTrue);
	EXPECT_EQ (plugin.processor ()->canProcessSampleSize (kSample64), kResultTrue);
	// 64-bit processing is both offered and accepted in setup.
	EXPECT_EQ (plugin.setupProcessing (44100, 512, kSample64), kResultOk);
	FUnknownPtr<IProcessContextRequirements> requirements (plugin.processor ());
	ASSERT_TRUE (requirements);
	// The requirement mask is compared as a single number.
	EXPECT_EQ (requirements->getProcessContextRequirements (), 1484u);
	EXPECT_EQ (plugin.processor ()->getLatencySamples (), 0u);
	EXPECT_EQ (plugin.processor ()->getTailSamples (), 0u);
}

// The Bypass flag, parameter 2, is held by the processor and is the whole of its saved state.
TEST (Processor, KeepsSavesAndRestoresTheHostsBypass)
{
	tessel::Tessel tessel;
	auto& plugin = tessel.plugin ();
	auto saved = [&] {
		Bytes8 state;
		EXPECT_EQ (plugin.getComponentState (state), kResultOk);
		return state;
	};

	// setState: four bytes set the flag (any non-zero value is on); fewer leave it as it was.
	struct
	{
		Bytes8 loaded;
		Bytes8 saved;
	} const states[] = {
	    {{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 1, 0, 0}, {1, 0, 0, 0}},
	    {{1, 0}, {1, 0, 0, 0}},       {{}, {1, 0, 0, 0}},           {{0, 0, 0, 0, 1}, {0, 0, 0, 0}},
	};
	// Saving always writes the flag as 1 or 0 in the first byte: {0, 1, 0, 0} reads as on and
	// saves as {1, 0, 0, 0}, and a fifth byte is ignored, so {0, 0, 0, 0, 1} reads as off.
	for (const auto& c : states)
	{
		EXPECT_EQ (plugin.setComponentState (c.loaded), kResultOk);
		EXPECT_EQ (saved (), c.saved) << c.loaded.size () << " bytes";
	}

	// process: the last point of the block wins, whatever the other parameters do.
	struct
	{
		// Over the blocks the flag goes on, off, on, stays on when no points come, then off; 0.7
		// counts as on and 0.2 as off.
		std::vector<std::pair<int32, double>> points;
		Bytes8 saved;
	} const blocks[] = {
	    {{{0, 1.0}}, {1, 0, 0, 0}},
	    {{{0, 1.0}, {100, 0.0}}, {0, 0, 0, 0}},
	    {{{0, 0.0}, {100, 0.7}}, {1, 0, 0, 0}},
	    {{}, {1, 0, 0, 0}},
	    {{{5, 0.2}}, {0, 0, 0, 0}},
	};
	for (const auto& b : blocks)
	{
		auto changes = owned (new TestHost::ParameterChanges);
		// Parameter 7 is set in every block and is not the controller's one parameter; it must
		// leave the flag alone.
		changes->add (7, 0, 1.0);
		for (const auto& [offset, value] : b.points)
			changes->add (2, offset, value);
		TestHost::ProcessOptions options;
		options.inputParameterChanges = changes;
		plugin.process (512, &tessel.transport.context (), options);
		EXPECT_EQ (saved (), b.saved) << b.points.size () << " points";
	}

	// The host's round trip: the controller shows what the processor saved.
	auto changes = owned (new TestHost::ParameterChanges);
	changes->add (2, 0, 1.0);
	TestHost::ProcessOptions options;
	options.inputParameterChanges = changes;
	plugin.process (512, &tessel.transport.context (), options);
	// The bytes the processor saved after a block with Bypass at 1.0 are handed to the controller,
	// which should then show the parameter at 1.0.
	ASSERT_EQ (plugin.controllerSetComponentState (saved ()), kResultOk);
	EXPECT_EQ (plugin.controller ()->getParamNormalized (2), 1.0);
}

// Repeated activation, and reactivation after deactivation, report the link's start only once.
TEST (Processor, TheLinkStartsOnceOnActivationAndStopsOnTermination)
{
	tessel::Tessel tessel (false);
	auto& plugin = tessel.plugin ();
	auto& toController = *plugin.toController ();
	// Counts status reports whose value is 2; after the setActive sequence below exactly one is
	// expected.
	auto started = [&] {
		int n = 0;
		for (const auto& m : toController.messages ("ServerStatusChanged"))
			n += TestHost::intAttribute (m, "Status") == 2;
		return n;
	};

	// Not listening before activation.
	EXPECT_FALSE (test::Peer::connect (test::kLinkPort, std::chrono::milliseconds (200)).connected ());
	plugin.setActive (true);
	plugin.setActive (true);
	plugin.setActive (false);
	plugin.setActive (true);
	test::Peer peer = tessel.connect ();
	EXPECT_EQ (started (), 1);

	// A second initialize after terminate starts from four buses and a link that is not running.
	IComponent* component = plugin.component ();
	plugin.setActive (false);
	ASSERT_EQ (component->terminate (), kResultOk);
	EXPECT_TRUE (peer.seesClose (std::chrono::seconds (10)));
	// After terminate and a fresh initialize, the bus counts are the original ones and nobody
	// listens until setActive.
	ASSERT_EQ (component->initialize (static_cast<IHostApplication*> (&tessel.host ())), kResultOk);
	EXPECT_EQ (component->getBusCount (kEvent, kInput), 2);
	EXPECT_EQ (component->getBusCount (kAudio, kOutput), 1);
	EXPECT_FALSE (test::Peer::connect (test::kLinkPort, std::chrono::milliseconds (200)).connected ());
	plugin.setActive (true);
	EXPECT_TRUE (test::Peer::connect (test::kLinkPort).connected ());
}

// A processor is built apart from the test host's, wired to the shared controller through its own
// proxy, activated, and then released while its link still works through a backlog.
TEST (Processor, ReleasedWithoutTerminateItEndsItsLinkBeforeAnythingElse)
{
	tessel::Tessel tessel (false);
	const auto processorClass = tessel.module ().findClass (kVstAudioEffectClass);
	ASSERT_TRUE (processorClass);
	IPtr<IComponent> component = tessel.module ().create<IComponent> (processorClass->cid);
	ASSERT_TRUE (component);
	ASSERT_EQ (component->initialize (static_cast<IHostApplication*> (&tessel.host ())), kResultOk);
	FUnknownPtr<IConnectionPoint> componentPoint (component);
	FUnknownPtr<IConnectionPoint> controllerPoint (tessel.plugin ().controller ());
	auto toController = owned (new TestHost::ConnectionProxy (componentPoint));
	ASSERT_EQ (toController->connect (controllerPoint), kResultOk);
	ASSERT_EQ (component->setActive (true), kResultOk);
	test::Peer peer = test::Peer::connect (test::kLinkPort);
	// This waits for a status report after the first one recorded, so the link is up before frames
	// are sent.
	ASSERT_TRUE (toController->waitFor ("ServerStatusChanged", std::chrono::seconds (10), 1));

	// The handlers are busy while the host lets go: titles, events, clears, DAW mode.
	Bytes8 frames;
	for (int i = 0; i < 200; ++i)
	{
		// Each iteration adds four bodies; every 25th iteration, starting at i = 0, sends a title
		// in place of a note, so 8 of the 200 are titles and 800 frames go out in all.
		const Bytes8 bodies[] = {i % 25 ? tessel::midiEventBody (1.0, 0x90, 60, 100) : Bytes8 {0x02, 'h', 'i'},
		                         {0x08, 0x00}, {0x0C}, {0x05, 0x01}};
		for (const Bytes8& body : bodies)
		{
			const Bytes8 frame = tessel::frame (body);
			frames.insert (frames.end (), frame.begin (), frame.end ());
		}
	}
	// Everything goes in a single send, so the handlers still have work queued when the processor
	// is released.
	peer.send (frames);
	// A track index report shows the handlers have started on the frames; the records are then
	// cleared so that only what happens during release is seen.
	ASSERT_TRUE (toController->waitFor ("TrackIndexChanged", std::chrono::seconds (10)));
	toController->clearRecorded ();
	// Both references are dropped with no setActive(false) or terminate, so releasing the last one
	// has to end the link itself.
	componentPoint = nullptr;
	component = nullptr;

	// The link is down, and the dying processor reported nothing about its end.
	EXPECT_TRUE (peer.seesClose ());
	EXPECT_TRUE (toController->messages ("ServerStatusChanged").empty ());
}

// The controller has one parameter, id 2, titled Bypass with one step, a default of 0, the root
// unit and a fixed flag value.
TEST (Controller, ParameterAndUnit)
{
	tessel::Tessel tessel (false);
	IEditController* controller = tessel.plugin ().controller ();
	ASSERT_EQ (controller->getParameterCount (), 1);
	ParameterInfo info {};
	ASSERT_EQ (controller->getParameterInfo (0, info), kResultOk);
	EXPECT_EQ (info.id, 2u);
	EXPECT_EQ (TestHost::toUtf8 (info.title), "Bypass");
	EXPECT_EQ (TestHost::toUtf8 (info.shortTitle), "");
	EXPECT_EQ (TestHost::toUtf8 (info.units), "");
	EXPECT_EQ (info.stepCount, 1);
	EXPECT_EQ (info.defaultNormalizedValue, 0.0);
	EXPECT_EQ (info.unitId, kRootUnitId);
	EXPECT_EQ (info.flags, 0x10001);

	// The unit exists but hosts are not offered it.
	void* unitInfo = reinterpret_cast<void*> (1);
	EXPECT_NE (controller->queryInterface (IUnitInfo::iid, &unitInfo), kResultOk);
	EXPECT_EQ (unitInfo, nullptr);
	for (const TUID& iid : {IEditController::iid, IEditController2::iid, IPluginBase::iid, IConnectionPoint::iid})
	{
		FUnknown* obj = nullptr;
		ASSERT_EQ (controller->queryInterface (iid, reinterpret_cast<void**> (&obj)), kResultOk);
		// Each interface obtained adds a reference, which is given back here.
		obj->release ();
	}

	// The editor exists wherever the editor toolkit builds; elsewhere no view is offered.
	IPlugView* editor = controller->createView ("editor");
#ifdef TESSEL_WITH_EDITOR
	EXPECT_NE (editor, nullptr);
#else
	EXPECT_EQ (editor, nullptr);
#endif
	if (editor)
		editor->release ();
	// Only the exact name "editor" gives a view; a trailing space, a capital letter or null all
	// give null.
	EXPECT_EQ (controller->createView ("editor "), nullptr);
	EXPECT_EQ (controller->createView ("Editor"), nullptr);
	EXPECT_EQ (controller->createView (nullptr), nullptr);
}

TEST (Controller, FollowsTheProcessorsBypassFlag)
{
	tessel::Tessel tessel (false);
	auto& plugin = tessel.plugin ();
	IEditController* controller = plugin.controller ();
	struct
	{
		Bytes8 state;
		tresult answer;
		double bypass;
	} const cases[] = {
	    {{1, 0, 0, 0}, kResultOk, 1.0},       {{0, 0, 0, 0}, kResultOk, 0.0},
	    {{7, 0, 0, 0}, kResultOk, 1.0},       {{0xFF, 0xFF, 0xFF, 0xFF}, kResultOk, 1.0},
	    {{0, 0}, kResultFalse, 1.0},          {{0, 0, 0, 0, 9}, kResultOk, 0.0},
	};
	// Any non-zero byte among the first four reads as on; a two-byte state answers kResultFalse
	// and leaves the 1.0 from the case before; a fifth byte is ignored.
	for (const auto& c : cases)
	{
		EXPECT_EQ (plugin.controllerSetComponentState (c.state), c.answer);
		EXPECT_EQ (controller->getParamNormalized (2), c.bypass);
	}
	EXPECT_EQ (controller->setComponentState (nullptr), kResultFalse);
}

// The controller's state is 257 bytes: a marker byte, then 256 bytes of text taken as 128 two-byte
// units; by default every byte is zero.
TEST (Controller, SavesAndRestoresItsText)
{
	tessel::Tessel tessel (false);
	auto& plugin = tessel.plugin ();

	Bytes8 state;
	ASSERT_EQ (plugin.getControllerState (state), kResultOk);
	EXPECT_EQ (state, Bytes8 (257, 0));

	// Marker 0 keeps the bytes as they are; any other marker swaps each unit's two bytes.
	Bytes8 big (257, 0);
	big[0] = 1;
	big[2] = 0x41;
	ASSERT_EQ (plugin.setControllerState (big), kResultOk);
	ASSERT_EQ (plugin.getControllerState (state), kResultOk);
	// With a non-zero marker, unit 1's bytes 0x00 0x41 are stored swapped, so the saved state
	// reads 0x41 0x00.
	EXPECT_EQ (state[1], 0x41);
	EXPECT_EQ (state[2], 0x00);

	Bytes8 little (257, 0);
	little[2] = 0x41;
	ASSERT_EQ (plugin.setControllerState (little), kResultOk);
	ASSERT_EQ (plugin.getControllerState (state), kResultOk);
	EXPECT_EQ (state, little);

	// A short text replaces the units it brings and leaves the rest.
	Bytes8 full (257, 0x11);
	full[0] = 0;
	ASSERT_EQ (plugin.setControllerState (full), kResultOk);
	Bytes8 shorter (101, 0x22);
	shorter[0] = 0;
	// 101 bytes bring a marker and 50 units, which replace bytes 1 to 100; bytes 101 to 256 keep
	// 0x11.
	ASSERT_EQ (plugin.setControllerState (shorter), kResultOk);
	ASSERT_EQ (plugin.getControllerState (state), kResultOk);
	Bytes8 expected (257, 0x11);
	expected[0] = 0;
	std::fill (expected.begin () + 1, expected.begin () + 101, 0x22);
	EXPECT_EQ (state, expected);

	// Without the marker, or without any text, nothing changes.
	EXPECT_EQ (plugin.setControllerState ({0}), kResultFalse);
	EXPECT_EQ (plugin.setControllerState ({}), kResultFalse);
	ASSERT_EQ (plugin.getControllerState (state), kResultOk);
	EXPECT_EQ (state, expected);
	EXPECT_EQ (plugin.controller ()->setState (nullptr), kResultFalse);
	EXPECT_EQ (plugin.controller ()->getState (nullptr), kResultFalse);
}

} // namespace
