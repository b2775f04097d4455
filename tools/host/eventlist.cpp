/*
 * An event list whose size never grows past what the constructor reserved. addEvent refuses with
 * kResultFalse and counts the refusal once the list is full. getEvent copies an event by index and
 * rejects indices out of range. noteOn and noteOff build zero-initialised events with noteId -1.
 */
#include "host/eventlist.h"

namespace TestHost {

using namespace Steinberg;

EventList::EventList (size_t capacity)
{
	FUNKNOWN_CTOR
	list.reserve (capacity);
}

EventList::~EventList ()
{
	FUNKNOWN_DTOR
}

IMPLEMENT_FUNKNOWN_METHODS (EventList, Vst::IEventList, Vst::IEventList::iid)

int32 PLUGIN_API EventList::getEventCount ()
{
	return static_cast<int32> (list.size ());
}

tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
{
	if (index < 0 || index >= static_cast<int32> (list.size ()))
		return kInvalidArgument;
	e = list[static_cast<size_t> (index)];
	return kResultOk;
}

tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
{
	// reserve gives at least the requested capacity. A capacity of 0 may refuse every event.
	if (list.size () == list.capacity ())
	{
		++refusedCount;
		return kResultFalse;
	}
	list.push_back (e);
	return kResultOk;
}

Vst::Event noteOn (int32 sampleOffset, int16 pitch, float velocity, int16 channel)
{
	Vst::Event e {};
	e.type = Vst::Event::kNoteOnEvent;
	e.sampleOffset = sampleOffset;
	e.noteOn.channel = channel;
	e.noteOn.pitch = pitch;
	e.noteOn.velocity = velocity;
	e.noteOn.noteId = -1;
	return e;
}

Vst::Event noteOff (int32 sampleOffset, int16 pitch, float velocity, int16 channel)
{
	Vst::Event e {};
	e.type = Vst::Event::kNoteOffEvent;
	e.sampleOffset = sampleOffset;
	e.noteOff.channel = channel;
	e.noteOff.pitch = pitch;
	e.noteOff.velocity = velocity;
	e.noteOff.noteId = -1;
	return e;
}

} // namespace TestHost
