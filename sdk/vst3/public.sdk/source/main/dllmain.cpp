// Windows module entry: DllMain only records the instance (loader lock: no threads, no
// initializers); InitDll and ExitDll do the work.
#include "public.sdk/source/main/moduleinit.h"

#include "pluginterfaces/base/fplatform.h"

#include <windows.h>

#include <vector>

extern "C" {
SMTG_EXPORT_SYMBOL bool InitDll ();
SMTG_EXPORT_SYMBOL bool ExitDll ();
BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID reserved);
}

namespace {

HINSTANCE moduleInstance = nullptr;

std::string toUtf8 (const wchar_t* text, int length)
{
	int size = WideCharToMultiByte (CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
	if (size <= 0)
		return {};
	std::string result (static_cast<size_t> (size), '\0');
	WideCharToMultiByte (CP_UTF8, 0, text, length, &result[0], size, nullptr, nullptr);
	return result;
}

std::string thisModulePath ()
{
	std::vector<wchar_t> buffer (MAX_PATH);
	for (;;)
	{
		DWORD length = GetModuleFileNameW (moduleInstance, buffer.data (),
		                                   static_cast<DWORD> (buffer.size ()));
		if (length == 0)
			return {};
		if (length < buffer.size ())
			return toUtf8 (buffer.data (), static_cast<int> (length));
		if (buffer.size () >= 32768) // the longest path Windows knows
			return {};
		buffer.resize (buffer.size () * 2);
	}
}

} // namespace

// Loader thread, under the loader lock.
BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
	if (reason == DLL_PROCESS_ATTACH)
	{
		moduleInstance = instance;
		DisableThreadLibraryCalls (instance);
	}
	return TRUE;
}

// Host's main thread, after LoadLibrary.
bool InitDll ()
{
	return Steinberg::enterModule (moduleInstance, thisModulePath ());
}

// Host's main thread, before FreeLibrary.
bool ExitDll ()
{
	return Steinberg::exitModule ();
}
