// The module's factory: the processor and the edit controller under their class IDs.
#include "controller/QuorvantaTesselController.h"
#include "plugin/QuorvantaTesselIds.h"
#include "plugin/QuorvantaTesselProcessor.h"
#include "plugin/QuorvantaTesselVersion.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/main/pluginfactory.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

PClassInfo2 makeClassInfo (const FUID& uid, const char8* category, const char8* name, int32 classFlags,
                           const char8* subCategories)
{
	TUID cid;
	uid.toTUID (cid);
	return PClassInfo2 (cid, PClassInfo::kManyInstances, category, name, classFlags, subCategories, "",
	                    QUORVANTA_TESSEL_VERSION_STR, kVstVersionString);
}

} // namespace

// Host UI thread. The first call builds the factory; later calls share it with one more reference.
SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory ()
{
	if (gPluginFactory)
	{
		gPluginFactory->addRef ();
		return gPluginFactory;
	}

	static const PFactoryInfo factoryInfo ("Quorvanta", "https://quorvanta.com", "mailto:",
	                                       PFactoryInfo::kUnicode);
	// Function-local statics: filled once per load even if hosts call from several threads.
	static const PClassInfo2 processorClass =
	    makeClassInfo (kQuorvantaTesselProcessorUID, kVstAudioEffectClass, "Quorvanta Tessel", kDistributable,
	                   "Instrument|Synth");
	static const PClassInfo2 controllerClass = makeClassInfo (
	    kQuorvantaTesselControllerUID, kVstComponentControllerClass, "Quorvanta TesselController", 0, "");

	auto* factory = new CPluginFactory (factoryInfo);
	gPluginFactory = factory;
	factory->registerClass (&processorClass, QuorvantaTesselProcessor::createInstance, nullptr);
	factory->registerClass (&controllerClass, QuorvantaTesselController::createInstance, nullptr);
	return factory;
}
