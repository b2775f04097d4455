// Module initialisation: what the first entry and the last exit run, and in which order.
#include "public.sdk/source/main/moduleinit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Steinberg;

namespace {

// Shared record of which initializers and terminators ran; each test clears it before the step it
// checks.
std::vector<std::string> calls;
// Makes the priority-3000 initializer throw once. It resets itself before throwing, so the next
// entry succeeds.
bool failNextInit = false;
// Set on the first run of initRegistering, so later entries register nothing more.
bool terminatorRegistered = false;
std::string pathSeenByInit;

// Registered during static construction, in a scrambled order.
ModuleInitializer initLate ([] { calls.push_back ("init 2000"); }, 2000);
// Captures the module path as seen during initialisation.
ModuleInitializer initEarly ([] {
	calls.push_back ("init 10");
	pathSeenByInit = getPlatformModulePath ();
},
                             10);
// Registered without a priority; the first test shows it running between priorities 10 and 2000.
ModuleInitializer initDefault ([] { calls.push_back ("init default"); });
ModuleInitializer initFailing ([] {
	if (failNextInit)
	{
		failNextInit = false;
		throw std::runtime_error ("out of resources");
	}
},
                               3000);
// Registers a terminator while the initializers run, as a toolkit's start-up may.
ModuleInitializer initRegistering ([] {
	if (!terminatorRegistered)
	{
		terminatorRegistered = true;
		// Registered with priority 1 during entry, it runs before term 5 and term 500 at the last
		// exit, so terminators run lowest priority first whatever their registration time.
		static ModuleTerminator late ([] { calls.push_back ("term registered by init"); }, 1);
	}
},
                                   4000);
ModuleTerminator termLate ([] { calls.push_back ("term 500"); }, 500);
ModuleTerminator termEarly ([] { calls.push_back ("term 5"); }, 5);

// Its address serves as the platform handle; only its identity matters, compared through
// getPlatformModuleHandle.
int handle = 0;

} // namespace

TEST (ModuleInit, FirstEntryInitialisesAndLastExitTerminates)
{
	calls.clear ();
	EXPECT_EQ (getPlatformModuleHandle (), nullptr);
	EXPECT_TRUE (getPlatformModulePath ().empty ());

	ASSERT_TRUE (enterModule (&handle, "/plugins/X.vst3/Contents/x86_64-linux/X.so"));
	// initFailing and initRegistering push nothing when they succeed, so only three names appear,
	// in ascending priority.
	EXPECT_EQ (calls, (std::vector<std::string> {"init 10", "init default", "init 2000"}));
	EXPECT_EQ (pathSeenByInit, "/plugins/X.vst3/Contents/x86_64-linux/X.so")
	    << "the path is recorded before the initializers run";
	EXPECT_EQ (getPlatformModuleHandle (), &handle);

	calls.clear ();
	ASSERT_TRUE (enterModule (nullptr, "/elsewhere/Y.so"));
	EXPECT_TRUE (calls.empty ()) << "a nested entry only counts";
	EXPECT_EQ (getPlatformModulePath (), "/plugins/X.vst3/Contents/x86_64-linux/X.so");

	ASSERT_TRUE (exitModule ());
	EXPECT_TRUE (calls.empty ()) << "an exit that leaves an entry open only counts";
	EXPECT_EQ (getPlatformModuleHandle (), &handle);

	ASSERT_TRUE (exitModule ());
	EXPECT_EQ (calls, (std::vector<std::string> {"term registered by init", "term 5", "term 500"}));
	EXPECT_EQ (getPlatformModuleHandle (), nullptr);
	EXPECT_TRUE (getPlatformModulePath ().empty ());

	EXPECT_FALSE (exitModule ()) << "an exit with no entry to balance";
}

TEST (ModuleInit, InitializerRegisteredAfterEntryRunsAtOnce)
{
	ASSERT_TRUE (enterModule (&handle, "/p/X.so"));
	calls.clear ();
	// Constructed while the module is entered, so it runs in its constructor instead of waiting
	// for the next entry.
	ModuleInitializer late ([] { calls.push_back ("late init"); });
	EXPECT_EQ (calls, (std::vector<std::string> {"late init"}));
	ASSERT_TRUE (exitModule ());
}

TEST (ModuleInit, ThrowingInitializerFailsTheEntryAndLeavesNothingEntered)
{
	failNextInit = true;
	// The throw at priority 3000 comes back as a false return, and handle and path are reset as if
	// the entry never happened.
	EXPECT_FALSE (enterModule (&handle, "/p/X.so"));
	EXPECT_EQ (getPlatformModuleHandle (), nullptr);
	EXPECT_TRUE (getPlatformModulePath ().empty ());
	EXPECT_FALSE (exitModule ()) << "the failed entry is not counted";

	calls.clear ();
	ASSERT_TRUE (enterModule (&handle, "/p/X.so")) << "a later entry starts afresh";
	// failNextInit cleared itself when it threw, so this entry runs every initializer, starting
	// with priority 10.
	EXPECT_EQ (calls.front (), "init 10");
	ASSERT_TRUE (exitModule ());
}
