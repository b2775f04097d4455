// Module-wide start-up and shut-down hooks.
//
// The module entry (ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on Windows) records the
// module's handle and path when the host loads it, runs every registered initializer on the first
// entry call and every registered terminator on the matching last exit call.
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <functional>
#include <string>

namespace Steinberg {

using ModuleInitFunction = std::function<void ()>;

/** Registers a function that the first entry call runs. Lower order runs first.
    Declare instances at namespace scope; they register during static construction. */
struct ModuleInitializer
{
	explicit ModuleInitializer (ModuleInitFunction func, uint32 order = 1000);
};

/** Registers a function that the last exit call runs. Lower order runs first. */
struct ModuleTerminator
{
	explicit ModuleTerminator (ModuleInitFunction func, uint32 order = 1000);
};

/** The handle the platform gave the module (HINSTANCE on Windows, the dlopen handle on Linux);
    null before the first entry call. */
void* getPlatformModuleHandle ();

/** Absolute path of the module file itself (…/NAME.vst3/Contents/x86_64-linux/NAME.so);
    empty before the first entry call. */
const std::string& getPlatformModulePath ();

// The module entry's side. Both run on the host's main thread, from the exports.

/** Counts one entry call. The first records the handle and the module file's absolute path and runs
    the initializers; false (and nothing recorded) when an initializer throws. */
bool enterModule (void* handle, const std::string& modulePath);

/** Counts one exit call. The one that balances the first entry runs the terminators and forgets the
    handle and path; false when no entry is left to balance. */
bool exitModule ();

} // namespace Steinberg
