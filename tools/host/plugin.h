// A component and its controller, set up and driven the way a host drives them.
#pragma once

#include "host/componenthandler.h"
#include "host/connection.h"
#include "host/eventlist.h"
#include "host/hostcontext.h"
#include "host/module.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>
#include <string>
#include <vector>

namespace TestHost {

struct PluginOptions
{
	/** Create the controller from getControllerClassId and connect the two. */
	bool withController {true};
	/** After connecting, hand the component's state to the controller (setComponentState). */
	bool syncControllerState {true};
	/** Give the controller the instance's ComponentHandler, as every host does. */
	bool withComponentHandler {true};
};

/** What a single process call gets besides the sample count and the context. */
struct ProcessOptions
{
	bool nullBuffers {false};      // audio buses with null channel pointers
	bool noInputEvents {false};    // inputEvents null
	bool noOutputEvents {false};   // outputEvents null
	Steinberg::Vst::IParameterChanges* inputParameterChanges {nullptr};
	Steinberg::Vst::IParameterChanges* outputParameterChanges {nullptr};
};

/** Owns one component (with its IAudioProcessor) and its controller, connected through two
    ConnectionProxy objects. Set-up, state and teardown calls belong to the host's main (UI)
    thread; process to the test's audio thread. The Module and HostContext must outlive it. */
class PluginInstance
{
public:
	/** Creates the component of class cid, initialises it with the host context and, unless the
	    options say otherwise, creates, initialises and connects its controller. Null and the
	    reason in error on a failure. */
	static std::unique_ptr<PluginInstance> create (Module& module, HostContext& host,
	                                               const Steinberg::FUID& cid, std::string& error,
	                                               const PluginOptions& options = {});
	~PluginInstance ();

	PluginInstance (const PluginInstance&) = delete;
	PluginInstance& operator= (const PluginInstance&) = delete;

	Steinberg::Vst::IComponent* component () const { return comp; }
	Steinberg::Vst::IAudioProcessor* processor () const { return proc; }
	Steinberg::Vst::IEditController* controller () const { return ctrl; }
	HostContext& host () const { return hostContext; }
	/** The controller's component handler (set unless the options said otherwise). */
	ComponentHandler& componentHandler () const { return *handler; }

	/** Component to controller messages, and controller to component (null without controller). */
	ConnectionProxy* toController () const { return componentToController; }
	ConnectionProxy* toComponent () const { return controllerToComponent; }

	/** A message delivered straight to one side's notify, as if from its peer. */
	Steinberg::tresult notifyComponent (Steinberg::Vst::IMessage* message);
	Steinberg::tresult notifyController (Steinberg::Vst::IMessage* message);

	/** The component's bus infos of one kind and direction. */
	std::vector<Steinberg::Vst::BusInfo> buses (Steinberg::Vst::MediaType type,
	                                            Steinberg::Vst::BusDirection dir) const;

	// Processing set-up, main thread.
	Steinberg::tresult setupProcessing (double sampleRate, Steinberg::int32 maxSamplesPerBlock,
	                                    Steinberg::int32 symbolicSampleSize = Steinberg::Vst::kSample32,
	                                    Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
	/** setActive on the component; activating (re)allocates the audio buffers from the buses. */
	Steinberg::tresult setActive (bool state);
	Steinberg::tresult setProcessing (bool state);
	bool isActive () const { return active; }
	bool isProcessing () const { return processing; }

	// Processing, the test's audio thread.
	/** Events for the next process call; it empties them afterwards. */
	EventList& inputEvents () { return *inEvents; }
	/** Events of the last process call; emptied at the start of each. */
	EventList& outputEvents () { return *outEvents; }
	/** A new output list that takes at most capacity events a call, as a host's fixed-size
	    list does; the default takes 1024. Between process calls. */
	void setOutputEventCapacity (size_t capacity);
	/** A list of the caller's, such as one that refuses some events as a host may. */
	void setOutputEvents (Steinberg::IPtr<EventList> list);
	/** One process call of numSamples (at most the set-up's maximum; 0 allowed) with the context
	    (null allowed). Output buffers are zeroed first. */
	Steinberg::tresult process (Steinberg::int32 numSamples,
	                            const Steinberg::Vst::ProcessContext* context,
	                            const ProcessOptions& options = {});
	/** Output buffer of audio output bus, channel; 32-bit set-up only. */
	const float* outputChannel (Steinberg::int32 bus, Steinberg::int32 channel) const;
	/** Silence flags that the last process call left on an audio output bus. */
	Steinberg::uint64 outputSilenceFlags (Steinberg::int32 bus) const;

	// State, main thread. Streams are memory streams.
	Steinberg::tresult getComponentState (std::vector<Steinberg::uint8>& bytes);
	Steinberg::tresult setComponentState (const std::vector<Steinberg::uint8>& bytes);
	Steinberg::tresult getControllerState (std::vector<Steinberg::uint8>& bytes);
	Steinberg::tresult setControllerState (const std::vector<Steinberg::uint8>& bytes);
	/** The controller's setComponentState with these bytes. */
	Steinberg::tresult controllerSetComponentState (const std::vector<Steinberg::uint8>& bytes);

	/** Stops processing, deactivates, disconnects, terminates the controller then the component
	    and releases both. Idempotent; the destructor calls it. */
	void shutdown ();

private:
	explicit PluginInstance (HostContext& host);
	void allocateBuffers ();

	struct BusBuffers
	{
		std::vector<std::vector<float>> channels32;
		std::vector<std::vector<double>> channels64;
		std::vector<float*> pointers32;
		std::vector<double*> pointers64;
	};

	HostContext& hostContext;
	Steinberg::IPtr<Steinberg::Vst::IComponent> comp;
	Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> proc;
	Steinberg::IPtr<Steinberg::Vst::IEditController> ctrl;
	Steinberg::IPtr<ConnectionProxy> componentToController;
	Steinberg::IPtr<ConnectionProxy> controllerToComponent;
	Steinberg::IPtr<ComponentHandler> handler;
	bool componentInitialized {false};
	bool controllerInitialized {false};
	bool active {false};
	bool processing {false};

	Steinberg::Vst::ProcessSetup setup {};
	Steinberg::IPtr<EventList> inEvents;
	Steinberg::IPtr<EventList> outEvents;
	std::vector<BusBuffers> inputBuffers;
	std::vector<BusBuffers> outputBuffers;
	std::vector<Steinberg::Vst::AudioBusBuffers> inputs;
	std::vector<Steinberg::Vst::AudioBusBuffers> outputs;
};

} // namespace TestHost
