#include "public.sdk/source/main/moduleinit.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Steinberg {
namespace {

struct Hook
{
	ModuleInitFunction func;
	uint32 order;
};

// Registration happens during static construction, in no defined order between translation
// units, so the registry lives in a function-local static.
struct ModuleState
{
	// Recursive: an initializer may register a terminator (or a late initializer) while it runs.
	std::recursive_mutex mutex;
	std::vector<Hook> initializers;
	std::vector<Hook> terminators;
	int32 entryCount {0};
	void* handle {nullptr};
	std::string path;
};

ModuleState& state ()
{
	static ModuleState instance;
	return instance;
}

void runInOrder (std::vector<Hook> hooks)
{
	std::stable_sort (hooks.begin (), hooks.end (),
	                  [] (const Hook& a, const Hook& b) { return a.order < b.order; });
	for (auto& hook : hooks)
		hook.func ();
}

} // namespace

ModuleInitializer::ModuleInitializer (ModuleInitFunction func, uint32 order)
{
	auto& s = state ();
	std::unique_lock<std::recursive_mutex> lock (s.mutex);
	if (s.entryCount > 0)
	{
		// Registered after the first entry call (a function-local static): run it now rather than
		// never.
		lock.unlock ();
		func ();
		return;
	}
	s.initializers.push_back ({std::move (func), order});
}

ModuleTerminator::ModuleTerminator (ModuleInitFunction func, uint32 order)
{
	auto& s = state ();
	std::lock_guard<std::recursive_mutex> lock (s.mutex);
	s.terminators.push_back ({std::move (func), order});
}

void* getPlatformModuleHandle ()
{
	return state ().handle;
}

const std::string& getPlatformModulePath ()
{
	return state ().path;
}

bool enterModule (void* handle, const std::string& modulePath)
{
	auto& s = state ();
	std::lock_guard<std::recursive_mutex> lock (s.mutex);
	if (s.entryCount++ > 0)
		return true;
	s.handle = handle;
	s.path = modulePath;
	try
	{
		runInOrder (s.initializers);
	}
	catch (...)
	{
		// Nothing may cross the host boundary but the result.
		s.entryCount = 0;
		s.handle = nullptr;
		s.path.clear ();
		return false;
	}
	return true;
}

bool exitModule ()
{
	auto& s = state ();
	std::lock_guard<std::recursive_mutex> lock (s.mutex);
	if (s.entryCount <= 0)
		return false;
	if (--s.entryCount > 0)
		return true;
	bool ok = true;
	try
	{
		runInOrder (s.terminators);
	}
	catch (...)
	{
		ok = false;
	}
	s.handle = nullptr;
	s.path.clear ();
	return ok;
}

} // namespace Steinberg
