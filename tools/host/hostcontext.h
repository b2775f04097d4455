// The context a host hands to the factory and to initialize.
#pragma once

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <utility>
#include <vector>

namespace TestHost {

/** IHostApplication creating the SDK's HostMessage and HostAttributeList, IPlugInterfaceSupport,
    and any interface a test adds (a run loop, say). Not reference counted (the SDK's
    HostApplication never deletes itself): it must outlive every plug-in object given it. */
class HostContext : public Steinberg::Vst::HostApplication
{
public:
	static constexpr const char* kName = "Tessel Test Host";

	HostContext ();

	/** From now on answer iid with object's own answer for it; holds a reference. Main thread,
	    before the context is handed out. */
	void addInterface (const Steinberg::TUID iid, Steinberg::FUnknown* object);

	/** A new, empty message with this ID (the caller's reference). Any thread. */
	Steinberg::IPtr<Steinberg::Vst::IMessage> createMessage (const char* messageID);

	Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid,
	                                              void** obj) SMTG_OVERRIDE;

private:
	std::vector<std::pair<Steinberg::FUID, Steinberg::IPtr<Steinberg::FUnknown>>> extras;
};

} // namespace TestHost
