/*
 * Creates a plug-in's component and controller through a module's factory, initialises both with a
 * host context, connects them and then drives them the way a host does. The expected order is
 * create, setupProcessing, setActive(true), setProcessing(true), repeated process calls, then
 * shutdown, which undoes those steps in reverse. Activation sizes per-bus sample storage from the
 * stored ProcessSetup, and each process call points the AudioBusBuffers at that storage. The
 * componentInitialized, controllerInitialized, active and processing flags record what has
 * succeeded, so shutdown and the destructor undo only those steps, even after a half-finished
 * create.
 */
#include "host/plugin.h"

#include "host/messages.h"

#include <algorithm>

namespace TestHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The handler and both event lists exist from construction, so componentHandler(), inputEvents()
// and outputEvents() can dereference them. The default set-up (44.1 kHz, 1024 frames, 32-bit,
// realtime) applies if setActive runs before setupProcessing.
PluginInstance::PluginInstance (HostContext& host) : hostContext (host)
{
	handler = owned (new ComponentHandler);
	inEvents = owned (new EventList);
	outEvents = owned (new EventList);
	setup.processMode = kRealtime;
	setup.symbolicSampleSize = kSample32;
	setup.maxSamplesPerBlock = 1024;
	setup.sampleRate = 44100.0;
}

std::unique_ptr<PluginInstance> PluginInstance::create (Module& module, HostContext& host,
                                                        const FUID& cid, std::string& error,
                                                        const PluginOptions& options)
{
	// On any failure below, returning nullptr destroys p, and the destructor's shutdown terminates
	// exactly what was initialised so far. This is why each flag is set right after its initialize
	// succeeds.
	std::unique_ptr<PluginInstance> p (new PluginInstance (host));
	p->comp = module.create<IComponent> (cid);
	if (!p->comp)
	{
		error = "the factory creates no component of this class";
		return nullptr;
	}
	if (p->comp->initialize (&host) != kResultOk)
	{
		error = "the component refused initialize";
		return nullptr;
	}
	p->componentInitialized = true;
	// Queried from the component itself. A component without IAudioProcessor fails create even
	// when no controller is wanted.
	p->proc = FUnknownPtr<IAudioProcessor> (p->comp);
	if (!p->proc)
	{
		error = "the component is no IAudioProcessor";
		return nullptr;
	}
	// Without a controller, ctrl and both proxies stay null, so toController(), toComponent() and
	// the controller state calls return null or kNotInitialized.
	if (!options.withController)
		return p;

	// A single-component plug-in is its own controller.
	if (FUnknownPtr<IEditController> self (p->comp); self)
	{
		// This path sets no controllerInitialized flag and makes no connection or state sync.
		// Shutdown therefore terminates the shared object once, as the component.
		p->ctrl = self;
		if (options.withComponentHandler)
			p->ctrl->setComponentHandler (p->handler);
		return p;
	}
	TUID controllerCid {};
	if (p->comp->getControllerClassId (controllerCid) != kResultOk)
	{
		error = "the component names no controller class";
		return nullptr;
	}
	// The class ID is zero-initialised, and create returns early if getControllerClassId fails, so
	// the factory never sees an ID the component did not fill in.
	p->ctrl = module.create<IEditController> (FUID::fromTUID (controllerCid));
	if (!p->ctrl)
	{
		error = "the factory creates no controller of the class the component names";
		return nullptr;
	}
	if (p->ctrl->initialize (&host) != kResultOk)
	{
		error = "the controller refused initialize";
		return nullptr;
	}
	p->controllerInitialized = true;
	if (options.withComponentHandler)
		p->ctrl->setComponentHandler (p->handler);

	FUnknownPtr<IConnectionPoint> componentPoint (p->comp);
	FUnknownPtr<IConnectionPoint> controllerPoint (p->ctrl);
	// If either side lacks IConnectionPoint, create still succeeds, but without proxies.
	if (componentPoint && controllerPoint)
	{
		// Each proxy is built on one side's connection point and connected to the other side's
		// point, one proxy per direction.
		p->componentToController = owned (new ConnectionProxy (componentPoint));
		p->controllerToComponent = owned (new ConnectionProxy (controllerPoint));
		if (p->componentToController->connect (controllerPoint) != kResultOk ||
		    p->controllerToComponent->connect (componentPoint) != kResultOk)
		{
			error = "connecting component and controller failed";
			return nullptr;
		}
	}

	// A failed getComponentState skips the sync, and the result of setComponentState is ignored;
	// neither fails create.
	if (options.syncControllerState)
	{
		std::vector<uint8> state;
		if (p->getComponentState (state) == kResultOk)
			p->controllerSetComponentState (state);
	}
	return p;
}

PluginInstance::~PluginInstance ()
{
	shutdown ();
}

void PluginInstance::shutdown ()
{
	// Processing stops before deactivation, and deactivation happens before disconnecting and
	// terminating. The controller is terminated before the component. Each flag is cleared and
	// each pointer released, so a second call finds nothing left to do.
	if (processing && proc)
		proc->setProcessing (false);
	processing = false;
	if (active && comp)
		comp->setActive (false);
	active = false;

	// Each proxy is disconnected from the peer point it was connected to in create.
	if (componentToController && ctrl)
		if (FUnknownPtr<IConnectionPoint> controllerPoint (ctrl); controllerPoint)
			componentToController->disconnect (controllerPoint);
	if (controllerToComponent && comp)
		if (FUnknownPtr<IConnectionPoint> componentPoint (comp); componentPoint)
			controllerToComponent->disconnect (componentPoint);

	// The handler is detached even for a single-component plug-in, whose controller is the
	// component.
	if (ctrl)
		ctrl->setComponentHandler (nullptr);
	if (controllerInitialized && ctrl)
		ctrl->terminate ();
	controllerInitialized = false;
	if (componentInitialized && comp)
		comp->terminate ();
	componentInitialized = false;

	ctrl = nullptr;
	proc = nullptr;
	comp = nullptr;
}

tresult PluginInstance::notifyComponent (IMessage* message)
{
	// The message goes straight to the side's own notify, bypassing the proxies. It returns
	// kNotInitialized if that side is missing or has no IConnectionPoint.
	FUnknownPtr<IConnectionPoint> point (comp);
	return point ? point->notify (message) : kNotInitialized;
}

tresult PluginInstance::notifyController (IMessage* message)
{
	FUnknownPtr<IConnectionPoint> point (ctrl);
	return point ? point->notify (message) : kNotInitialized;
}

std::vector<BusInfo> PluginInstance::buses (MediaType type, BusDirection dir) const
{
	std::vector<BusInfo> result;
	if (!comp)
		return result;
	// Buses whose getBusInfo fails are left out, so the result can be shorter than getBusCount.
	for (int32 i = 0, n = comp->getBusCount (type, dir); i < n; ++i)
	{
		BusInfo info {};
		if (comp->getBusInfo (type, dir, i, info) == kResultOk)
			result.push_back (info);
	}
	return result;
}

tresult PluginInstance::setupProcessing (double sampleRate, int32 maxSamplesPerBlock,
                                         int32 symbolicSampleSize, int32 processMode)
{
	if (!proc)
		return kNotInitialized;
	// The stored set-up changes before the plug-in answers, so later buffer sizing and process
	// checks use these values even if the plug-in refuses them.
	setup.sampleRate = sampleRate;
	setup.maxSamplesPerBlock = maxSamplesPerBlock;
	setup.symbolicSampleSize = symbolicSampleSize;
	setup.processMode = processMode;
	// setupProcessing takes a non-const reference, so passing a copy keeps the stored set-up
	// unchanged by the plug-in.
	ProcessSetup copy = setup;
	return proc->setupProcessing (copy);
}

void PluginInstance::allocateBuffers ()
{
	// Both 32- and 64-bit storage are allocated for every audio bus, so a later switch of sample
	// size needs no reallocation. For example, a stereo output bus with a 512-frame maximum gets
	// 2×512 floats and 2×512 doubles. Negative counts clamp to 0.
	auto fill = [this] (BusDirection dir, std::vector<BusBuffers>& storage,
	                    std::vector<AudioBusBuffers>& buffers) {
		auto infos = buses (kAudio, dir);
		// assign replaces every BusBuffers with an empty one, so the pointer vectors start empty
		// before they are filled.
		storage.assign (infos.size (), {});
		buffers.assign (infos.size (), {});
		size_t frames = static_cast<size_t> (std::max<int32> (setup.maxSamplesPerBlock, 0));
		for (size_t b = 0; b < infos.size (); ++b)
		{
			size_t channels = static_cast<size_t> (std::max<int32> (infos[b].channelCount, 0));
			auto& s = storage[b];
			s.channels32.assign (channels, std::vector<float> (frames));
			s.channels64.assign (channels, std::vector<double> (frames));
			for (size_t c = 0; c < channels; ++c)
			{
				// These pointers address the inner vectors' data and stay valid until the next
				// activation reallocates them.
				s.pointers32.push_back (s.channels32[c].data ());
				s.pointers64.push_back (s.channels64[c].data ());
			}
			buffers[b].numChannels = static_cast<int32> (channels);
		}
	};
	fill (kInput, inputBuffers, inputs);
	fill (kOutput, outputBuffers, outputs);
}

tresult PluginInstance::setActive (bool state)
{
	if (!comp)
		return kNotInitialized;
	// Buffers are sized from the buses as they are just before activation. Deactivating keeps the
	// old buffers.
	if (state)
		allocateBuffers ();
	tresult result = comp->setActive (state);
	// active is set only by a successful activation, so shutdown calls setActive(false) only after
	// one.
	active = state && result == kResultOk;
	return result;
}

tresult PluginInstance::setProcessing (bool state)
{
	if (!proc)
		return kNotInitialized;
	tresult result = proc->setProcessing (state);
	// kNotImplemented also counts as processing, so shutdown still calls setProcessing(false) for
	// such a plug-in.
	processing = state && (result == kResultOk || result == kNotImplemented);
	return result;
}

tresult PluginInstance::process (int32 numSamples, const ProcessContext* context,
                                 const ProcessOptions& options)
{
	if (!proc)
		return kNotInitialized;
	// This bound keeps the fill_n calls below within the allocated frames.
	if (numSamples < 0 || numSamples > setup.maxSamplesPerBlock)
		return kInvalidArgument;

	const bool is64 = setup.symbolicSampleSize == kSample64;
	auto prepare = [&] (std::vector<BusBuffers>& storage, std::vector<AudioBusBuffers>& buffers,
	                    bool clear) {
		for (size_t b = 0; b < buffers.size (); ++b)
		{
			auto& s = storage[b];
			// Only outputs are zeroed, for the first numSamples frames in both widths. Inputs keep
			// their contents, which are zero from allocation.
			if (clear)
			{
				for (auto& channel : s.channels32)
					std::fill_n (channel.begin (), numSamples, 0.f);
				for (auto& channel : s.channels64)
					std::fill_n (channel.begin (), numSamples, 0.0);
			}
			// Silence flags are reset on every call, and only the pointer array that matches the
			// sample size is set.
			buffers[b].silenceFlags = 0;
			if (is64)
				buffers[b].channelBuffers64 = options.nullBuffers ? nullptr : s.pointers64.data ();
			else
				buffers[b].channelBuffers32 = options.nullBuffers ? nullptr : s.pointers32.data ();
		}
	};
	prepare (inputBuffers, inputs, false);
	prepare (outputBuffers, outputs, true);
	// Cleared before the call so that outputEvents() afterwards holds only this call's events.
	outEvents->clear ();

	ProcessData data;
	data.processMode = setup.processMode;
	data.symbolicSampleSize = setup.symbolicSampleSize;
	data.numSamples = numSamples;
	data.numInputs = static_cast<int32> (inputs.size ());
	data.numOutputs = static_cast<int32> (outputs.size ());
	data.inputs = inputs.empty () ? nullptr : inputs.data ();
	data.outputs = outputs.empty () ? nullptr : outputs.data ();
	data.inputParameterChanges = options.inputParameterChanges;
	data.outputParameterChanges = options.outputParameterChanges;
	data.inputEvents = options.noInputEvents ? nullptr : inEvents.get ();
	data.outputEvents = options.noOutputEvents ? nullptr : outEvents.get ();
	// ProcessData holds a non-const pointer, so the const context is cast.
	data.processContext = const_cast<ProcessContext*> (context);

	tresult result = proc->process (data);
	// Cleared even when noInputEvents withheld the list, so queued input events are offered to one
	// call at most.
	inEvents->clear ();
	return result;
}

void PluginInstance::setOutputEventCapacity (size_t capacity)
{
	// Replaces the list; the capacity limit is enforced by EventList itself.
	outEvents = owned (new EventList (capacity));
}

void PluginInstance::setOutputEvents (IPtr<EventList> list)
{
	outEvents = std::move (list);
}

const float* PluginInstance::outputChannel (int32 bus, int32 channel) const
{
	if (bus < 0 || static_cast<size_t> (bus) >= outputBuffers.size ())
		return nullptr;
	// Reads the 32-bit storage even in a 64-bit set-up, where the plug-in writes channels64
	// instead. Out-of-range bus or channel gives null.
	auto& channels = outputBuffers[static_cast<size_t> (bus)].channels32;
	if (channel < 0 || static_cast<size_t> (channel) >= channels.size ())
		return nullptr;
	return channels[static_cast<size_t> (channel)].data ();
}

uint64 PluginInstance::outputSilenceFlags (int32 bus) const
{
	if (bus < 0 || static_cast<size_t> (bus) >= outputs.size ())
		return 0;
	return outputs[static_cast<size_t> (bus)].silenceFlags;
}

tresult PluginInstance::getComponentState (std::vector<uint8>& bytes)
{
	if (!comp)
		return kNotInitialized;
	auto stream = newStream ();
	tresult result = comp->getState (stream);
	// bytes is replaced with the stream's contents whatever getState returned.
	bytes = bytesOf (stream);
	return result;
}

tresult PluginInstance::setComponentState (const std::vector<uint8>& bytes)
{
	if (!comp)
		return kNotInitialized;
	return comp->setState (streamOf (bytes));
}

tresult PluginInstance::getControllerState (std::vector<uint8>& bytes)
{
	if (!ctrl)
		return kNotInitialized;
	auto stream = newStream ();
	tresult result = ctrl->getState (stream);
	bytes = bytesOf (stream);
	return result;
}

tresult PluginInstance::setControllerState (const std::vector<uint8>& bytes)
{
	if (!ctrl)
		return kNotInitialized;
	return ctrl->setState (streamOf (bytes));
}

tresult PluginInstance::controllerSetComponentState (const std::vector<uint8>& bytes)
{
	if (!ctrl)
		return kNotInitialized;
	return ctrl->setComponentState (streamOf (bytes));
}

} // namespace TestHost
