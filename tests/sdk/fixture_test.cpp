// The fixture bundle driven through the test host: the module entry, the factory a plug-in builds
// with the stand-ins, processing at several rates and block sizes, states and messages.
#include "fixtureids.h"

#include "host/hostcontext.h"
#include "host/messages.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/transport.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

using EntryProc = bool (*) (void*);
using ExitProc = bool (*) ();
using GetFactoryProc = IPluginFactory* (*) ();

// Turns an address from the module's symbol lookup into a typed function pointer. The detour
// through a plain function pointer type is needed because converting an object pointer straight to
// a function pointer is only conditionally supported in C++, while casts between function pointer
// types are always allowed.
template <typename Proc>
Proc procOf (void* address)
{
	return reinterpret_cast<Proc> (reinterpret_cast<void (*) ()> (address));
}

// Each test loads the bundle afresh in SetUp and unloads it when the fixture is destroyed. Members
// are destroyed in reverse order of declaration, so module goes before host.
struct FixtureTest : ::testing::Test
{
	void SetUp () override
	{
		std::string error;
		module = TestHost::Module::load (TESSEL_FIXTURE_BUNDLE, error);
		// A fatal failure in SetUp keeps the test body from running, so every test may dereference
		// module without checking it; error carries the loader's reason into the failure message.
		ASSERT_TRUE (module) << error;
		module->setHostContext (&host);
	}

	// Creates the processor class by its UID with this fixture's host. It uses EXPECT rather than
	// ASSERT because a fatal assertion cannot be used in a function that returns a value, so each
	// caller checks the pointer itself.
	std::unique_ptr<TestHost::PluginInstance> instance ()
	{
		std::string error;
		auto plugin = TestHost::PluginInstance::create (*module, host, Fixture::kProcessorUID, error);
		EXPECT_TRUE (plugin) << error;
		return plugin;
	}

	/** Asks the processor, through the controller's side of the connection, for its module facts. */
	IPtr<IMessage> moduleInfo (TestHost::PluginInstance& plugin)
	{
		// Clears what the controller-side proxy has recorded, so the kModuleInfo the wait finds is
		// the answer to this request and not to an earlier call.
		plugin.toController ()->clearRecorded ();
		plugin.toComponent ()->notify (host.createMessage (Fixture::kGetModuleInfo));
		// A zero timeout means the reply must already be recorded when notify returns; a null
		// result means the processor gave no answer.
		return plugin.toController ()->waitFor (Fixture::kModuleInfo, 0ms);
	}

	// Declared first: the module keeps a pointer to the context until it unloads.
	TestHost::HostContext host;
	// Null until SetUp succeeds.
	std::unique_ptr<TestHost::Module> module;
};

} // namespace

TEST_F (FixtureTest, FactoryOffersTheTwoClasses)
{
	// Checks the records the factory reports: the processor class first, the controller class
	// second, each matching the ids and names in fixtureids.h.
	auto info = module->factoryInfo ();
	EXPECT_EQ (info.vendor, Fixture::kVendor);
	EXPECT_EQ (info.email, "mailto:");
	EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);

	auto classes = module->classes ();
	ASSERT_EQ (classes.size (), 2u);
	EXPECT_EQ (classes[0].cid, Fixture::kProcessorUID);
	EXPECT_EQ (classes[0].name, Fixture::kProcessorName);
	EXPECT_EQ (classes[0].category, kVstAudioEffectClass);
	EXPECT_EQ (classes[0].subCategories, Fixture::kSubCategories);
	// kDistributable is an enumerator, so it is cast to match the unsigned classFlags field in the
	// comparison.
	EXPECT_EQ (classes[0].classFlags, static_cast<uint32> (kDistributable));
	EXPECT_EQ (classes[0].cardinality, PClassInfo::kManyInstances);
	EXPECT_EQ (classes[0].version, Fixture::kVersion);
	EXPECT_EQ (classes[0].sdkVersion, "VST 3.7.12");
	EXPECT_EQ (classes[0].vendor, "");
	EXPECT_EQ (classes[1].cid, Fixture::kControllerUID);
	EXPECT_EQ (classes[1].name, Fixture::kControllerName);
	EXPECT_EQ (classes[1].category, kVstComponentControllerClass);
	EXPECT_EQ (classes[1].subCategories, "");
	EXPECT_EQ (classes[1].classFlags, 0u);
}

TEST_F (FixtureTest, GetPluginFactoryHandsOutTheSameFactoryWithOneMoreReference)
{
	// Calls the exported getter directly, beside the reference the module already holds.
	auto getFactory = procOf<GetFactoryProc> (module->symbol ("GetPluginFactory"));
	ASSERT_NE (getFactory, nullptr);
	IPluginFactory* again = getFactory ();
	EXPECT_EQ (again, module->factory ());
	// release returns the count left: the call raised it to 2, so releasing the extra reference
	// gives 1.
	EXPECT_EQ (again->release (), 1u) << "the module's reference remains";
}

TEST_F (FixtureTest, ModuleEntryRecordsThePathAndBalancesInitialisation)
{
#if SMTG_OS_WINDOWS
	// On Windows the entry and exit take no argument, so both use the ExitProc signature;
	// elsewhere ModuleEntry takes a handle.
	auto entry = procOf<ExitProc> (module->symbol ("InitDll"));
	auto exit = procOf<ExitProc> (module->symbol ("ExitDll"));
	// Hides the platform difference so the rest of the test calls enter () the same way
	// everywhere.
	auto enter = [&] { return entry (); };
#else
	auto entry = procOf<EntryProc> (module->symbol ("ModuleEntry"));
	auto exit = procOf<ExitProc> (module->symbol ("ModuleExit"));
	auto enter = [&] { return entry (nullptr); };
#endif
	// Either lookup failing ends the test before a null pointer could be called.
	ASSERT_TRUE (entry && exit);
	auto plugin = instance ();
	ASSERT_TRUE (plugin);

	// Before any manual call, the host's load has entered the module once: InitRuns is 1, TermRuns
	// is 0, and the recorded path names the loaded file as an absolute path.
	auto info = moduleInfo (*plugin);
	ASSERT_TRUE (info);
	auto path = TestHost::stringAttribute (info, "Path").value_or ("");
	EXPECT_TRUE (fs::equivalent (fs::u8path (path), fs::u8path (module->filePath ()))) << path;
	EXPECT_TRUE (fs::u8path (path).is_absolute ()) << path;
	EXPECT_EQ (TestHost::intAttribute (info, "HasHandle"), 1);
	EXPECT_EQ (TestHost::intAttribute (info, "InitRuns"), 1);
	EXPECT_EQ (TestHost::intAttribute (info, "TermRuns"), 0);
	// The editor finds its files in Contents/Resources, beside the module's folder.
	auto resources = fs::u8path (path).parent_path ().parent_path () / "Resources";
	// For a module at B.vst3/Contents/arch/m.so, the two parent_path calls give B.vst3/Contents,
	// so the file checked is B.vst3/Contents/Resources/fixture.txt.
	EXPECT_TRUE (fs::is_regular_file (resources / "fixture.txt")) << resources;

	// Entry count trace: the host's entry makes 1, enter makes 2, and exit goes back to 1. Only
	// the step from 0 to 1 runs the initializers, and only the step from 1 to 0 runs the
	// terminators.
	ASSERT_TRUE (enter ());
	ASSERT_TRUE (exit ());
	info = moduleInfo (*plugin);
	EXPECT_EQ (TestHost::intAttribute (info, "InitRuns"), 1) << "a nested entry only counts";
	EXPECT_EQ (TestHost::intAttribute (info, "TermRuns"), 0);

	// This exit takes the count from 1 to 0, running the terminators and clearing path and handle
	// while the plug-in instance still exists, so moduleInfo still gets answers.
	ASSERT_TRUE (exit ()) << "the exit that balances the host's entry";
	info = moduleInfo (*plugin);
	EXPECT_EQ (TestHost::intAttribute (info, "TermRuns"), 1);
	EXPECT_EQ (TestHost::stringAttribute (info, "Path"), "");
	EXPECT_EQ (TestHost::intAttribute (info, "HasHandle"), 0);
	EXPECT_FALSE (exit ()) << "nothing left to balance";

	// Re-entering restores the count to 1 for the host's exit at unload. It runs the initializers
	// a second time (InitRuns 2) and records the path again.
	ASSERT_TRUE (enter ()) << "entered again, for the host's own exit at unload";
	info = moduleInfo (*plugin);
	EXPECT_EQ (TestHost::intAttribute (info, "InitRuns"), 2);
	EXPECT_TRUE (fs::equivalent (fs::u8path (TestHost::stringAttribute (info, "Path").value_or ("")),
	                             fs::u8path (module->filePath ())));
}

TEST_F (FixtureTest, ProcessesAtEveryRateAndBlockSize)
{
	auto plugin = instance ();
	ASSERT_TRUE (plugin);
	EXPECT_EQ (plugin->buses (kAudio, kOutput).size (), 1u);
	EXPECT_EQ (plugin->buses (kEvent, kInput).size (), 1u);
	EXPECT_EQ (plugin->buses (kEvent, kOutput).size (), 1u);

	// For each rate the processor is set up, activated and started, then fed blocks of 1, 64, 512
	// and 0 samples. Afterwards it is stopped and deactivated so the next rate can be set up.
	for (double rate : {44100.0, 48000.0, 96000.0})
	{
		SCOPED_TRACE (rate);
		ASSERT_EQ (plugin->setupProcessing (rate, 512), kResultOk);
		ASSERT_EQ (plugin->setActive (true), kResultOk);
		ASSERT_EQ (plugin->setProcessing (true), kResultOk);
		TestHost::Transport transport (rate, 120.0);
		transport.setPlaying (true);
		for (int32 block : {1, 64, 512, 0})
		{
			SCOPED_TRACE (block);
			if (block > 0)
			{
				// Offset block - 1 is the last sample of the block: 0 for a 1-sample block and 511
				// for a 512-sample block. A zero-sample block gets no event, since no offset lies
				// inside it.
				Event on = TestHost::noteOn (block - 1, 60, 0.5f);
				plugin->inputEvents ().addEvent (on);
			}
			ASSERT_EQ (plugin->process (block, &transport.context ()), kResultOk);
			auto& out = plugin->outputEvents ().events ();
			// Expecting exactly one event per block shows that the output list holds only the last
			// block's events.
			ASSERT_EQ (out.size (), block > 0 ? 1u : 0u);
			if (block > 0)
			{
				EXPECT_EQ (out[0].type, Event::kNoteOnEvent);
				EXPECT_EQ (out[0].sampleOffset, block - 1);
				EXPECT_EQ (out[0].noteOn.pitch, 60);
				// Silence flags carry one bit per channel, so 3 reports channels 0 and 1 of output
				// bus 0 as silent.
				EXPECT_EQ (plugin->outputSilenceFlags (0), 3u);
			}
			// Moves the transport by the block's length so the next block starts where this one
			// ended; a 0-sample block leaves it in place.
			transport.advance (block);
		}
		// What hosts also send: no context, null buffers, no event lists.
		TestHost::ProcessOptions bare;
		// The chained assignment sets all three options to true.
		bare.nullBuffers = bare.noInputEvents = bare.noOutputEvents = true;
		EXPECT_EQ (plugin->process (0, nullptr, bare), kResultOk);
		EXPECT_EQ (plugin->process (64, nullptr), kResultOk);

		ASSERT_EQ (plugin->setProcessing (false), kResultOk);
		ASSERT_EQ (plugin->setActive (false), kResultOk);
	}
	// After the loop the processor is inactive, with its set-up at the last rate and a 512-sample
	// maximum; 513 exceeds that maximum and is refused.
	EXPECT_EQ (plugin->process (513, nullptr), kInvalidArgument) << "the host keeps to its set-up";
	EXPECT_EQ (plugin->setupProcessing (48000.0, 512, kSample64), kResultFalse)
	    << "the base accepts 32-bit samples only";
}

TEST_F (FixtureTest, StatesRoundTripThroughMemoryStreams)
{
	auto first = instance ();
	auto second = instance ();
	ASSERT_TRUE (first && second);

	auto ping = host.createMessage (Fixture::kPing);
	// The ping's Value becomes the component state, written least significant byte first:
	// 0x01020304 gives 04 03 02 01.
	ping->getAttributes ()->setInt ("Value", 0x01020304);
	ASSERT_EQ (first->notifyComponent (ping), kResultOk);

	std::vector<uint8> state;
	ASSERT_EQ (first->getComponentState (state), kResultOk);
	EXPECT_EQ (state, (std::vector<uint8> {0x04, 0x03, 0x02, 0x01}));
	ASSERT_EQ (second->setComponentState (state), kResultOk);
	std::vector<uint8> copy;
	ASSERT_EQ (second->getComponentState (copy), kResultOk);
	EXPECT_EQ (copy, state);
	// Two bytes are fewer than the four in the state written above, and the short state is refused
	// with kResultFalse.
	EXPECT_EQ (second->setComponentState ({0x01, 0x02}), kResultFalse) << "a short state";

	// The controller reads the component state and derives the bypass parameter from it; here
	// Value 0x01020304 turns bypass to 1.0.
	ASSERT_EQ (second->controllerSetComponentState (state), kResultOk);
	EXPECT_EQ (second->controller ()->getParamNormalized (Fixture::kBypassId), 1.0);
	std::vector<uint8> controllerState;
	ASSERT_EQ (second->getControllerState (controllerState), kResultOk);
	// The controller state is the bypass value's 8 bytes in little-endian order.
	EXPECT_EQ (controllerState, (std::vector<uint8> {0, 0, 0, 0, 0, 0, 0xF0, 0x3F})) << "1.0 as a double";
	// Loading that state into the first instance's controller gives it the same bypass value, so
	// controller state moves between instances.
	ASSERT_EQ (first->setControllerState (controllerState), kResultOk);
	EXPECT_EQ (first->controller ()->getParamNormalized (Fixture::kBypassId), 1.0);
}

TEST_F (FixtureTest, MessagesTravelThroughTheHostConnection)
{
	auto plugin = instance ();
	ASSERT_TRUE (plugin);
	IEditController* controller = plugin->controller ();
	ASSERT_EQ (controller->getParamNormalized (Fixture::kBypassId), 0.0);

	// Sent as the controller would: through its proxy to the component, whose answer reaches the
	// controller through the other proxy.
	auto ping = host.createMessage (Fixture::kPing);
	ping->getAttributes ()->setInt ("Value", 1);
	// The component proxy records the ping and passes it on. The component's pong reaches the
	// controller, which sets bypass from Value and reports the change to the host as a begin,
	// perform and end sequence.
	ASSERT_EQ (plugin->toComponent ()->notify (ping), kResultOk);
	EXPECT_EQ (plugin->toComponent ()->messages (Fixture::kPing).size (), 1u);
	auto pong = plugin->toController ()->waitFor (Fixture::kPong, 0ms);
	ASSERT_TRUE (pong);
	EXPECT_EQ (TestHost::intAttribute (pong, "Value"), 1);
	EXPECT_EQ (controller->getParamNormalized (Fixture::kBypassId), 1.0);
	auto edits = plugin->componentHandler ().edits ();
	ASSERT_EQ (edits.size (), 3u) << "the controller reported its edit to the host";
	EXPECT_EQ (edits[0].kind, TestHost::ComponentHandler::Edit::kBegin);
	EXPECT_EQ (edits[1].kind, TestHost::ComponentHandler::Edit::kPerform);
	EXPECT_EQ (edits[1].id, Fixture::kBypassId);
	EXPECT_EQ (edits[1].value, 1.0);
	EXPECT_EQ (edits[2].kind, TestHost::ComponentHandler::Edit::kEnd);

	// A host that defers delivery: recorded at once, delivered later.
	plugin->toController ()->setDeferred (true);
	// Value 0 turns bypass back off. With the controller proxy deferred, this second pong is
	// recorded but not delivered, so bypass stays 1.0 until deliverPending hands over the one
	// waiting message.
	ping->getAttributes ()->setInt ("Value", 0);
	ASSERT_EQ (plugin->notifyComponent (ping), kResultOk);
	EXPECT_EQ (plugin->toController ()->messages (Fixture::kPong).size (), 2u);
	EXPECT_EQ (controller->getParamNormalized (Fixture::kBypassId), 1.0);
	EXPECT_EQ (plugin->toController ()->deliverPending (), 1u);
	EXPECT_EQ (controller->getParamNormalized (Fixture::kBypassId), 0.0);
}
