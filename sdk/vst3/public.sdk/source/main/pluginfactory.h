// Steinberg::CPluginFactory: the plug-in factory a module hands out from GetPluginFactory.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <vector>

namespace Steinberg {

/** Creates one instance of a class; the result holds the one reference of a new object. */
using CreateInstanceFunction = FUnknown* (*) (void* context);

class CPluginFactory : public IPluginFactory3
{
public:
	explicit CPluginFactory (const PFactoryInfo& info);
	virtual ~CPluginFactory ();

	// Registration, before the factory is handed out. False for a null argument or a class ID
	// that is registered already.
	bool registerClass (const PClassInfo* info, CreateInstanceFunction createFunc,
	                    void* context = nullptr);
	bool registerClass (const PClassInfo2* info, CreateInstanceFunction createFunc,
	                    void* context = nullptr);
	bool registerClass (const PClassInfoW* info, CreateInstanceFunction createFunc,
	                    void* context = nullptr);
	bool isClassRegistered (const FUID& cid) const;
	void removeAllClasses ();

	// IPluginFactory, host's main thread
	tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) SMTG_OVERRIDE;
	int32 PLUGIN_API countClasses () SMTG_OVERRIDE;
	tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) SMTG_OVERRIDE;
	// Any thread: reads only the registered records.
	tresult PLUGIN_API createInstance (FIDString cid, FIDString _iid, void** obj) SMTG_OVERRIDE;

	// IPluginFactory2 / IPluginFactory3, host's main thread
	tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) SMTG_OVERRIDE;
	tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) SMTG_OVERRIDE;
	tresult PLUGIN_API setHostContext (FUnknown* context) SMTG_OVERRIDE;

	/** The context given by setHostContext, or null. */
	FUnknown* getHostContext () const { return hostContext; }

	DECLARE_FUNKNOWN_METHODS

private:
	struct ClassEntry
	{
		PClassInfo2 info;
		PClassInfoW infoW;
		CreateInstanceFunction create;
		void* context;
	};

	bool addEntry (const PClassInfo2& info, const PClassInfoW& infoW,
	               CreateInstanceFunction createFunc, void* context);
	const ClassEntry* entryAt (int32 index) const;

	PFactoryInfo factoryInfo;
	std::vector<ClassEntry> classes;
	FUnknown* hostContext {nullptr};
};

} // namespace Steinberg

/** The module's current factory: null until GetPluginFactory builds one; the factory's destructor
    clears it when that factory is the current one. */
extern Steinberg::CPluginFactory* gPluginFactory;

// GetPluginFactory in the SDK's short form, completing BEGIN_FACTORY_DEF (ivstcomponent.h):
//   BEGIN_FACTORY_DEF (vendor, url, email)
//     DEF_CLASS2 (INLINE_UID_FROM_FUID (cid), PClassInfo::kManyInstances, kVstAudioEffectClass,
//                 name, Vst::kDistributable, subCategories, version, kVstVersionString, create)
//   END_FACTORY
// Each class record is a function-local static, filled once per module load.
#define DEF_CLASS(cid, cardinality, category, name, createMethod)                                  \
	{                                                                                              \
		static const Steinberg::TUID lcid = cid;                                                   \
		static const Steinberg::PClassInfo componentClass (lcid, cardinality, category, name);     \
		gPluginFactory->registerClass (&componentClass, createMethod);                             \
	}

#define DEF_CLASS2(cid, cardinality, category, name, classFlags, subCategories, version,          \
                   sdkVersion, createMethod)                                                       \
	{                                                                                              \
		static const Steinberg::TUID lcid = cid;                                                   \
		static const Steinberg::PClassInfo2 componentClass (lcid, cardinality, category, name,     \
		                                                    classFlags, subCategories, nullptr,    \
		                                                    version, sdkVersion);                  \
		gPluginFactory->registerClass (&componentClass, createMethod);                             \
	}

#define DEF_CLASS_W(cid, cardinality, category, name, classFlags, subCategories, version,         \
                    sdkVersion, createMethod)                                                      \
	{                                                                                              \
		static const Steinberg::TUID lcid = cid;                                                   \
		static const Steinberg::PClassInfoW componentClass (lcid, cardinality, category, name,     \
		                                                    classFlags, subCategories, nullptr,    \
		                                                    version, sdkVersion);                  \
		gPluginFactory->registerClass (&componentClass, createMethod);                             \
	}

#define END_FACTORY                                                                                \
	}                                                                                              \
	else gPluginFactory->addRef ();                                                                \
	return gPluginFactory;                                                                         \
	}
