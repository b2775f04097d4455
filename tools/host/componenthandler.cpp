/*
 * Records every call a controller makes on the host's component handler in two mutex-guarded logs
 * for a test to read back. beginEdit, performEdit and endEdit append Edit entries in call order,
 * and restartComponent appends its flags. Every callback returns kResultOk. edits and restarts
 * hand out copies taken under the lock, and clear empties both logs.
 */
#include "host/componenthandler.h"

namespace TestHost {

using namespace Steinberg;

ComponentHandler::ComponentHandler ()
{
	FUNKNOWN_CTOR
}

ComponentHandler::~ComponentHandler ()
{
	FUNKNOWN_DTOR
}

IMPLEMENT_FUNKNOWN_METHODS (ComponentHandler, Vst::IComponentHandler, Vst::IComponentHandler::iid)

tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID id)
{
	std::lock_guard<std::mutex> lock (mutex);
	// Begin and end entries carry no value, so 0 is stored.
	editLog.push_back ({Edit::kBegin, id, 0.});
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
	std::lock_guard<std::mutex> lock (mutex);
	editLog.push_back ({Edit::kPerform, id, valueNormalized});
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID id)
{
	std::lock_guard<std::mutex> lock (mutex);
	editLog.push_back ({Edit::kEnd, id, 0.});
	return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
	std::lock_guard<std::mutex> lock (mutex);
	restartLog.push_back (flags);
	return kResultOk;
}

// Returning a copy lets the test walk the log without holding the lock while the plugin keeps
// adding edits.
std::vector<ComponentHandler::Edit> ComponentHandler::edits () const
{
	std::lock_guard<std::mutex> lock (mutex);
	return editLog;
}

std::vector<int32> ComponentHandler::restarts () const
{
	std::lock_guard<std::mutex> lock (mutex);
	return restartLog;
}

void ComponentHandler::clear ()
{
	std::lock_guard<std::mutex> lock (mutex);
	editLog.clear ();
	restartLog.clear ();
}

} // namespace TestHost
