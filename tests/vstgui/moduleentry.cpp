// The tests enter the toolkit's module as a host enters a plug-in's (InitDll on Windows), so
// that its start-up runs: on Windows that starts GDI+ and registers the window class.
#include "public.sdk/source/main/moduleinit.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

class ModuleEnvironment : public testing::Environment
{
public:
	void SetUp () override
	{
#if defined(_WIN32)
		void* handle = GetModuleHandleW (nullptr);
#else
		void* handle = nullptr;
#endif
		// No module path: the tests choose their resource folders themselves.
		ASSERT_TRUE (Steinberg::enterModule (handle, std::string ()));
	}
	void TearDown () override { Steinberg::exitModule (); }
};

[[maybe_unused]] const auto* registered = testing::AddGlobalTestEnvironment (new ModuleEnvironment);

} // namespace
