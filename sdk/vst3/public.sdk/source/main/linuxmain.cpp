// Linux module entry: hosts refuse a module without ModuleEntry and ModuleExit.
#include "public.sdk/source/main/moduleinit.h"

#include "pluginterfaces/base/fplatform.h"

#include <dlfcn.h>
#include <climits>
#include <cstdlib>

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit ();
}

namespace {

// The file this code was loaded from; resolved, so that the Resources folder is found however the
// host named the module.
std::string thisModulePath ()
{
	Dl_info info {};
	if (dladdr (reinterpret_cast<void*> (&ModuleEntry), &info) == 0 || info.dli_fname == nullptr)
		return {};
	char resolved[PATH_MAX];
	if (realpath (info.dli_fname, resolved) != nullptr)
		return resolved;
	return info.dli_fname;
}

} // namespace

// Host's main thread, after dlopen.
bool ModuleEntry (void* sharedLibraryHandle)
{
	return Steinberg::enterModule (sharedLibraryHandle, thisModulePath ());
}

// Host's main thread, before dlclose.
bool ModuleExit ()
{
	return Steinberg::exitModule ();
}
