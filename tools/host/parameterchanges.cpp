/*
 * Implements fixed-capacity parameter change lists. ParameterChanges creates its queues once and
 * hands out only the first used of them. clear resets that count, and a queue loses its old points
 * only when addParameterData rebinds it to an ID. ParamValueQueue refuses points once its reserved
 * capacity is full, so neither class allocates after construction.
 */
#include "host/parameterchanges.h"

namespace TestHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

ParamValueQueue::ParamValueQueue (size_t capacity)
{
	FUNKNOWN_CTOR
	points.reserve (capacity);
}

ParamValueQueue::~ParamValueQueue ()
{
	FUNKNOWN_DTOR
}

IMPLEMENT_FUNKNOWN_METHODS (ParamValueQueue, IParamValueQueue, IParamValueQueue::iid)

void ParamValueQueue::reset (ParamID newId)
{
	id = newId;
	points.clear ();
}

int32 PLUGIN_API ParamValueQueue::getPointCount ()
{
	return static_cast<int32> (points.size ());
}

tresult PLUGIN_API ParamValueQueue::getPoint (int32 index, int32& sampleOffset, ParamValue& value)
{
	if (index < 0 || index >= static_cast<int32> (points.size ()))
		return kInvalidArgument;
	sampleOffset = points[static_cast<size_t> (index)].first;
	value = points[static_cast<size_t> (index)].second;
	return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint (int32 sampleOffset, ParamValue value, int32& index)
{
	// Capacity is what the constructor reserved, and checking it keeps emplace_back from
	// reallocating. For example, with 64 reserved the 65th point returns kResultFalse and leaves
	// index untouched.
	if (points.size () == points.capacity ())
		return kResultFalse;
	index = static_cast<int32> (points.size ());
	points.emplace_back (sampleOffset, value);
	return kResultOk;
}

ParameterChanges::ParameterChanges (size_t parameters, size_t pointsPerParameter)
{
	FUNKNOWN_CTOR
	for (size_t i = 0; i < parameters; ++i)
		queues.push_back (owned (new ParamValueQueue (pointsPerParameter)));
}

ParameterChanges::~ParameterChanges ()
{
	FUNKNOWN_DTOR
}

IMPLEMENT_FUNKNOWN_METHODS (ParameterChanges, IParameterChanges, IParameterChanges::iid)

void ParameterChanges::add (ParamID id, int32 sampleOffset, ParamValue value)
{
	int32 index = 0;
	// Returns null once every queue is bound to an ID. Together with a full queue refusing the
	// point, either case drops the value without reporting it.
	if (IParamValueQueue* queue = addParameterData (id, index))
		queue->addPoint (sampleOffset, value, index);
}

int32 PLUGIN_API ParameterChanges::getParameterCount ()
{
	return static_cast<int32> (used);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
	if (index < 0 || static_cast<size_t> (index) >= used)
		return nullptr;
	return queues[static_cast<size_t> (index)];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const ParamID& id, int32& index)
{
	// A linear search over the bound queues returns an existing one, so each ID has at most one
	// queue until clear.
	for (size_t i = 0; i < used; ++i)
	{
		if (queues[i]->getParameterId () == id)
		{
			index = static_cast<int32> (i);
			return queues[i];
		}
	}
	if (used == queues.size ())
		return nullptr;
	// reset binds the next spare queue to id and empties the points left from an earlier block.
	queues[used]->reset (id);
	index = static_cast<int32> (used);
	return queues[used++];
}

} // namespace TestHost
