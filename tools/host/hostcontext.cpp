/*
 * Implements the test host's application context. createMessage builds messages through the SDK
 * allocator with this context as host, and getName writes a fixed name. queryInterface answers for
 * the host itself first, then plug-in interface support, then the interfaces added with
 * addInterface, in the order they were added.
 */
#include "host/hostcontext.h"

#include "pluginterfaces/vst/ivstpluginterfacesupport.h"

namespace TestHost {

using namespace Steinberg;

HostContext::HostContext () = default;

void HostContext::addInterface (const TUID iid, FUnknown* object)
{
	extras.emplace_back (FUID::fromTUID (iid), IPtr<FUnknown> (object));
}

IPtr<Vst::IMessage> HostContext::createMessage (const char* messageID)
{
	// owned adopts the reference that allocateMessage hands back. A null result skips setMessageID
	// and is returned as is.
	IPtr<Vst::IMessage> message = owned (Vst::allocateMessage (this));
	if (message)
		message->setMessageID (messageID);
	return message;
}

tresult PLUGIN_API HostContext::getName (Vst::String128 name)
{
	if (name == nullptr)
		return kInvalidArgument;
	size_t i = 0;
	// Stops after 127 units so the terminator at index 127 still fits in String128.
	for (; kName[i] != 0 && i < 127; ++i)
		name[i] = static_cast<Vst::TChar> (kName[i]);
	name[i] = 0;
	return kResultOk;
}

tresult PLUGIN_API HostContext::queryInterface (const TUID iid, void** obj)
{
	if (obj == nullptr)
		return kInvalidArgument;
	// The base answers IPlugInterfaceSupport with the wrong ID, and kResultFalse where
	// kNoInterface is meant: answer both here.
	QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
	QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
	if (FUnknownPrivate::iidEqual (iid, Vst::IPlugInterfaceSupport::iid) && getPlugInterfaceSupport ())
		return getPlugInterfaceSupport ()->queryInterface (iid, obj);
	// The loop returns on the first match, so if an iid is added twice the earlier object answers.
	for (auto& extra : extras)
		if (FUnknownPrivate::iidEqual (iid, extra.first.toTUID ()))
			return extra.second->queryInterface (iid, obj);
	*obj = nullptr;
	return kNoInterface;
}

} // namespace TestHost
