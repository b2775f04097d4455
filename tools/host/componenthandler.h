// The host's component handler: what a controller reports about parameter edits.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <mutex>
#include <vector>

namespace TestHost {

/** Records every call. Create with owned (new ComponentHandler). */
class ComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
	struct Edit
	{
		enum Kind { kBegin, kPerform, kEnd } kind;
		Steinberg::Vst::ParamID id;
		Steinberg::Vst::ParamValue value; // kPerform only
	};

	ComponentHandler ();
	virtual ~ComponentHandler ();

	// IComponentHandler, host's UI thread (any thread is accepted).
	Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id,
	                                           Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) SMTG_OVERRIDE;

	// The test's side, any thread.
	std::vector<Edit> edits () const;
	std::vector<Steinberg::int32> restarts () const;
	void clear ();

	DECLARE_FUNKNOWN_METHODS

private:
	mutable std::mutex mutex;
	std::vector<Edit> editLog;
	std::vector<Steinberg::int32> restartLog;
};

} // namespace TestHost
