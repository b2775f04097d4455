// The host's own event list, handed to process as input and output.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace TestHost {

/** Fixed capacity, so that addEvent on the audio thread never allocates; a full list refuses
    more with kResultFalse. Create with owned (new EventList (n)). */
class EventList : public Steinberg::Vst::IEventList
{
public:
	explicit EventList (size_t capacity = 1024);
	virtual ~EventList ();

	// IEventList, audio thread
	Steinberg::int32 PLUGIN_API getEventCount () SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index,
	                                        Steinberg::Vst::Event& e) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) SMTG_OVERRIDE;

	// The test's side, between blocks.
	void clear () { list.clear (); }
	const std::vector<Steinberg::Vst::Event>& events () const { return list; }
	size_t capacity () const { return list.capacity (); }
	/** Events refused because the list was full, since construction. */
	size_t refused () const { return refusedCount; }

	DECLARE_FUNKNOWN_METHODS

private:
	std::vector<Steinberg::Vst::Event> list;
	size_t refusedCount {0};
};

/** A note-on or note-off on bus 0 at offset, velocity 0..1. */
Steinberg::Vst::Event noteOn (Steinberg::int32 sampleOffset, Steinberg::int16 pitch,
                              float velocity, Steinberg::int16 channel = 0);
Steinberg::Vst::Event noteOff (Steinberg::int32 sampleOffset, Steinberg::int16 pitch,
                               float velocity = 0.f, Steinberg::int16 channel = 0);

} // namespace TestHost
