/*
 * Loads a VST3 module the way a host does. moduleFileOf maps a bundle path to the platform's
 * module file. load opens the library, runs the entry function and takes the factory from
 * GetPluginFactory, and unload undoes these steps in reverse order. Platform differences stay in
 * the helpers of the anonymous namespace. Factory records in fixed-size char8 and char16 arrays
 * become UTF-8 strings, read from the richest record each class index offers.
 */
#include "host/module.h"

#include "host/messages.h"

#include <filesystem>

#if SMTG_OS_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace TestHost {

using namespace Steinberg;
namespace fs = std::filesystem;

namespace {

using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();
using EntryProc = bool (PLUGIN_API*) (void*);
using InitProc = bool (PLUGIN_API*) ();
using ExitProc = bool (PLUGIN_API*) ();

#if SMTG_OS_WINDOWS
constexpr const char* kArchitectureFolder = "x86_64-win";
constexpr const char* kModuleExtension = ".vst3";
#else
constexpr const char* kArchitectureFolder = "x86_64-linux";
constexpr const char* kModuleExtension = ".so";
#endif

// Stops at the first NUL or after size chars, so a field filled to its end with no terminator is
// cut at its array length.
std::string fixed (const char8* text, size_t size)
{
	size_t length = 0;
	while (length < size && text[length] != 0)
		++length;
	return std::string (text, length);
}

template <size_t N>
std::string fixed (const char8 (&text)[N])
{
	return fixed (text, N);
}

template <size_t N>
std::string fixed (const char16 (&text)[N])
{
	// The copy is one unit longer and its last unit stays zero, so toUtf8 finds a terminator even
	// when the field uses all N units.
	char16 copy[N + 1] = {};
	for (size_t i = 0; i < N; ++i)
		copy[i] = text[i];
	return toUtf8 (copy);
}

void* openLibrary (const std::string& file, std::string& error)
{
#if SMTG_OS_WINDOWS
	HMODULE library = LoadLibraryW (fs::u8path (file).wstring ().c_str ());
	if (!library)
		error = "LoadLibrary failed with error " + std::to_string (GetLastError ());
	return reinterpret_cast<void*> (library);
#else
	// RTLD_LOCAL keeps the module's exports out of the global symbol namespace. RTLD_LAZY resolves
	// functions on their first call.
	void* library = dlopen (file.c_str (), RTLD_LAZY | RTLD_LOCAL);
	if (!library)
		error = dlerror ();
	return library;
#endif
}

void closeLibrary (void* library)
{
#if SMTG_OS_WINDOWS
	FreeLibrary (reinterpret_cast<HMODULE> (library));
#else
	dlclose (library);
#endif
}

void* findSymbol (void* library, const char* name)
{
#if SMTG_OS_WINDOWS
	return reinterpret_cast<void*> (
	    reinterpret_cast<void (*) ()> (GetProcAddress (reinterpret_cast<HMODULE> (library), name)));
#else
	return dlsym (library, name);
#endif
}

template <typename Proc>
Proc procOf (void* address)
{
	// The cast goes through a plain function-pointer type. GetProcAddress yields a function
	// pointer, while dlsym yields an object pointer.
	return reinterpret_cast<Proc> (reinterpret_cast<void (*) ()> (address));
}

} // namespace

std::string Module::moduleFileOf (const std::string& path)
{
	// Absolute: given a bare file name, dlopen would search the library path instead.
	std::error_code ec;
	fs::path p = fs::absolute (fs::u8path (path), ec);
	if (ec)
		p = fs::u8path (path);
	// A trailing separator leaves an empty file name. Stepping to the parent lets extension and
	// stem see the bundle's own name.
	if (p.filename ().empty ())
		p = p.parent_path ();
	// Only an existing folder ending in .vst3 is mapped inside the bundle. For example,
	// /p/Synth.vst3 on Linux becomes /p/Synth.vst3/Contents/x86_64-linux/Synth.so. Any other path
	// is returned absolute but otherwise unchanged.
	if (p.extension () == ".vst3" && fs::is_directory (p))
	{
		fs::path name = p.stem ();
		name += kModuleExtension;
		return (p / "Contents" / kArchitectureFolder / name).u8string ();
	}
	return p.u8string ();
}

std::unique_ptr<Module> Module::load (const std::string& path, std::string& error)
{
	// Every early return below destroys module. Its destructor runs unload, which calls the exit
	// function only if entry succeeded and closes the library only if it was opened.
	std::unique_ptr<Module> module (new Module);
	module->file = moduleFileOf (path);
	std::error_code ec;
	if (!fs::is_regular_file (fs::u8path (module->file), ec))
	{
		error = "no module file " + module->file;
		return nullptr;
	}
	module->library = openLibrary (module->file, error);
	if (!module->library)
		return nullptr;

#if SMTG_OS_WINDOWS
	if (auto init = procOf<InitProc> (module->symbol ("InitDll")))
	{
		if (!init ())
		{
			error = "InitDll failed";
			return nullptr;
		}
		module->entered = true;
	}
#else
	// Both exports must be present before entry is called, so a module without ModuleExit is never
	// entered.
	auto entry = procOf<EntryProc> (module->symbol ("ModuleEntry"));
	if (!entry || !module->symbol ("ModuleExit"))
	{
		error = "the module exports no ModuleEntry/ModuleExit";
		return nullptr;
	}
	if (!entry (module->library))
	{
		error = "ModuleEntry failed";
		return nullptr;
	}
	// entered is set only after entry succeeds, so unload calls ModuleExit only to match a
	// successful ModuleEntry.
	module->entered = true;
#endif

	auto getFactory = procOf<GetFactoryProc> (module->symbol ("GetPluginFactory"));
	if (!getFactory)
	{
		error = "the module exports no GetPluginFactory";
		return nullptr;
	}
	// owned adopts the reference that GetPluginFactory returns.
	module->pluginFactory = owned (getFactory ());
	if (!module->pluginFactory)
	{
		error = "GetPluginFactory returned no factory";
		return nullptr;
	}
	return module;
}

Module::~Module ()
{
	unload ();
}

void Module::unload ()
{
	// The factory is released before the exit function runs and the library closes, since its code
	// lives in that library.
	pluginFactory = nullptr;
	if (library && entered)
	{
#if SMTG_OS_WINDOWS
		if (auto exit = procOf<ExitProc> (symbol ("ExitDll")))
			exit ();
#else
		if (auto exit = procOf<ExitProc> (symbol ("ModuleExit")))
			exit ();
#endif
	}
	entered = false;
	if (library)
		closeLibrary (library);
	library = nullptr;
}

void* Module::symbol (const char* name) const
{
	return library ? findSymbol (library, name) : nullptr;
}

FactoryInfo Module::factoryInfo () const
{
	FactoryInfo result;
	PFactoryInfo info;
	if (pluginFactory && pluginFactory->getFactoryInfo (&info) == kResultOk)
	{
		result.vendor = fixed (info.vendor);
		result.url = fixed (info.url);
		result.email = fixed (info.email);
		result.flags = info.flags;
	}
	return result;
}

std::vector<ClassInfo> Module::classes () const
{
	std::vector<ClassInfo> result;
	if (!pluginFactory)
		return result;
	FUnknownPtr<IPluginFactory2> factory2 (pluginFactory);
	FUnknownPtr<IPluginFactory3> factory3 (pluginFactory);
	// Each index is read through IPluginFactory3 as UTF-16 first, then IPluginFactory2, then the
	// base record. An index none of them can read is skipped, so the result can be shorter than
	// countClasses.
	for (int32 i = 0, n = pluginFactory->countClasses (); i < n; ++i)
	{
		ClassInfo c;
		PClassInfoW w;
		PClassInfo2 info2;
		PClassInfo info;
		if (factory3 && factory3->getClassInfoUnicode (i, &w) == kResultOk)
		{
			c.cid = FUID::fromTUID (w.cid);
			c.cardinality = w.cardinality;
			c.category = fixed (w.category);
			c.name = fixed (w.name);
			c.classFlags = w.classFlags;
			c.subCategories = fixed (w.subCategories);
			c.vendor = fixed (w.vendor);
			c.version = fixed (w.version);
			c.sdkVersion = fixed (w.sdkVersion);
		}
		else if (factory2 && factory2->getClassInfo2 (i, &info2) == kResultOk)
		{
			c.cid = FUID::fromTUID (info2.cid);
			c.cardinality = info2.cardinality;
			c.category = fixed (info2.category);
			c.name = fixed (info2.name);
			c.classFlags = info2.classFlags;
			c.subCategories = fixed (info2.subCategories);
			c.vendor = fixed (info2.vendor);
			c.version = fixed (info2.version);
			c.sdkVersion = fixed (info2.sdkVersion);
		}
		else if (pluginFactory->getClassInfo (i, &info) == kResultOk)
		{
			// The base record carries no flags, sub-categories, vendor or versions, so those
			// fields keep their defaults.
			c.cid = FUID::fromTUID (info.cid);
			c.cardinality = info.cardinality;
			c.category = fixed (info.category);
			c.name = fixed (info.name);
		}
		else
			continue;
		result.push_back (std::move (c));
	}
	return result;
}

std::optional<ClassInfo> Module::findClass (const std::string& category) const
{
	// classes rereads the factory on each call, and the first match in index order is returned.
	for (auto& c : classes ())
		if (c.category == category)
			return c;
	return std::nullopt;
}

tresult Module::setHostContext (FUnknown* context)
{
	FUnknownPtr<IPluginFactory3> factory3 (pluginFactory);
	// Returns kNotImplemented when the factory lacks IPluginFactory3.
	return factory3 ? factory3->setHostContext (context) : kNotImplemented;
}

} // namespace TestHost
