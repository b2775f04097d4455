// A VST3 module loaded the way hosts load one.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestHost {

struct FactoryInfo
{
	std::string vendor;
	std::string url;
	std::string email;
	Steinberg::int32 flags {0};
};

/** One class entry, from the richest record the factory offers (strings in UTF-8). */
struct ClassInfo
{
	Steinberg::FUID cid;
	Steinberg::int32 cardinality {0};
	std::string category;
	std::string name;
	Steinberg::uint32 classFlags {0};
	std::string subCategories;
	std::string vendor;
	std::string version;
	std::string sdkVersion;
};

/** Loads the library (dlopen / LoadLibrary), calls the module entry (ModuleEntry on Linux, which
    hosts require; InitDll on Windows, where it is optional) and GetPluginFactory. Destruction
    releases the factory, calls the module exit and unloads the library. Host's main thread. */
class Module
{
public:
	/** path: a bundle folder (NAME.vst3) or the module file itself. Null, and the reason in error,
	    when the module cannot be loaded or offers no factory. */
	static std::unique_ptr<Module> load (const std::string& path, std::string& error);
	~Module ();

	Module (const Module&) = delete;
	Module& operator= (const Module&) = delete;

	/** The module file that was loaded. */
	const std::string& filePath () const { return file; }

	Steinberg::IPluginFactory* factory () const { return pluginFactory; }
	FactoryInfo factoryInfo () const;
	std::vector<ClassInfo> classes () const;
	/** The first class of a category (kVstAudioEffectClass, say). */
	std::optional<ClassInfo> findClass (const std::string& category) const;

	/** Hands the factory the host context (IPluginFactory3), as hosts do before creating objects. */
	Steinberg::tresult setHostContext (Steinberg::FUnknown* context);

	/** A new object of class cid as interface I; null when the factory refuses. */
	template <typename I>
	Steinberg::IPtr<I> create (const Steinberg::FUID& cid) const
	{
		void* obj = nullptr;
		if (!pluginFactory ||
		    pluginFactory->createInstance (cid.toTUID (), I::iid.toTUID (), &obj) != Steinberg::kResultOk)
			return nullptr;
		return Steinberg::owned (static_cast<I*> (obj));
	}

	/** An export of the module by name, or null. */
	void* symbol (const char* name) const;

	/** The bundle path resolved to its module file for this platform, absolute (no check that it
	    exists). */
	static std::string moduleFileOf (const std::string& path);

private:
	Module () = default;
	void unload ();

	std::string file;
	void* library {nullptr};
	bool entered {false};
	Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
};

} // namespace TestHost
