// The host's parameter changes, handed to process as inputParameterChanges.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <utility>
#include <vector>

namespace TestHost {

/** The points of one parameter within a block, in the order they were added. Fixed capacity:
    a full queue refuses more with kResultFalse. Owned by its ParameterChanges. */
class ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
	explicit ParamValueQueue (size_t capacity);
	virtual ~ParamValueQueue ();

	void reset (Steinberg::Vst::ParamID id);

	// IParamValueQueue, audio thread
	Steinberg::Vst::ParamID PLUGIN_API getParameterId () SMTG_OVERRIDE { return id; }
	Steinberg::int32 PLUGIN_API getPointCount () SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
	                                        Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
	                                        Steinberg::int32& index) SMTG_OVERRIDE;

	DECLARE_FUNKNOWN_METHODS

private:
	Steinberg::Vst::ParamID id {0};
	std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

/** One queue per changed parameter. Fixed capacity, so that the audio thread never allocates.
    Create with owned (new ParameterChanges). */
class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
	explicit ParameterChanges (size_t parameters = 16, size_t pointsPerParameter = 64);
	virtual ~ParameterChanges ();

	// The test's side, between blocks.
	/** Adds a point to the parameter's queue, creating the queue if needed. */
	void add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
	void clear () { used = 0; }

	// IParameterChanges, audio thread
	Steinberg::int32 PLUGIN_API getParameterCount () SMTG_OVERRIDE;
	Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) SMTG_OVERRIDE;
	Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
	                                                               Steinberg::int32& index) SMTG_OVERRIDE;

	DECLARE_FUNKNOWN_METHODS

private:
	std::vector<Steinberg::IPtr<ParamValueQueue>> queues;
	size_t used {0};
};

} // namespace TestHost
