/*
 * Implements the edit controller's host-facing side: creation, interface lookup, initialization,
 * the state streams and view creation, with most parameter calls passed straight to
 * EditControllerEx1. initialize adds a unit and the bypass parameter, joins the module's shared
 * UI-thread queue and resets the reported state. The controller's own state is one byte-order
 * marker byte followed by 128 UTF-16 units of message text. The component state supplies only the
 * bypass flag.
 */
#include "controller/QuorvantaTesselController.h"

#include "controller/UIThreadQueue.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"

#include <cstring>

namespace Steinberg {
namespace Vst {

// alive points at this controller with a deleter that does nothing, so resetting it only expires
// the weak references queued closures hold; it never deletes the controller.
QuorvantaTesselController::QuorvantaTesselController ()
: alive (this, [] (QuorvantaTesselController*) {})
{
}

QuorvantaTesselController::~QuorvantaTesselController ()
{
	// From here on the closures still waiting in the queue find nothing to update.
	alive.reset ();
}

FUnknown* QuorvantaTesselController::createInstance (void* /*context*/)
{
	return static_cast<IEditController*> (new QuorvantaTesselController);
}

tresult PLUGIN_API QuorvantaTesselController::queryInterface (const TUID iid, void** obj)
{
	// IUnitInfo is deliberately not offered: hosts never see the unit.
	QUERY_INTERFACE (iid, obj, IEditController::iid, IEditController)
	QUERY_INTERFACE (iid, obj, IEditController2::iid, IEditController2)
	if (FUnknownPrivate::iidEqual (iid, IPluginBase::iid))
	{
		// The reference is added before the pointer is handed out; casting through IEditController
		// picks one IPluginBase path among the inherited bases.
		addRef ();
		*obj = static_cast<IPluginBase*> (static_cast<IEditController*> (this));
		return kResultOk;
	}
	QUERY_INTERFACE (iid, obj, IConnectionPoint::iid, IConnectionPoint)
	return FObject::queryInterface (iid, obj);
}

uint32 PLUGIN_API QuorvantaTesselController::addRef ()
{
	return EditControllerEx1::addRef ();
}

uint32 PLUGIN_API QuorvantaTesselController::release ()
{
	return EditControllerEx1::release ();
}

tresult PLUGIN_API QuorvantaTesselController::initialize (FUnknown* context)
{
	const tresult result = EditControllerEx1::initialize (context);
	// Nothing of this controller's own is set up when the base fails.
	if (result != kResultOk)
		return result;

	// Step count 1 makes Bypass a two-state toggle, default 0 (off).
	addUnit (new Unit (STR16 ("Unit1"), 1, kRootUnitId, kNoProgramListId));
	parameters.addParameter (STR16 ("Bypass"), nullptr, 1, 0.,
	                         ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, kBypassId, kRootUnitId);

	// One queue for the module: a later instance must not take away the pending updates of an
	// editor that is open.
	if (!std::atomic_load (&uiThreadQueue))
		std::atomic_store (&uiThreadQueue, shareUIThreadQueue ());

	// Resets what the processor reports, so a re-initialized controller starts from "nothing
	// reported".
	serverStatus = 0;
	generationStatus = 0;
	{
		std::lock_guard<std::mutex> lock (receivedTextMutex);
		receivedText.clear ();
	}
	trackIndex = -1;
	dawMode = false;
	return kResultOk;
}

tresult PLUGIN_API QuorvantaTesselController::terminate ()
{
	return EditControllerEx1::terminate ();
}

tresult PLUGIN_API QuorvantaTesselController::setComponentState (IBStream* state)
{
	if (!state)
		return kResultFalse;
	IBStreamer streamer (state, kLittleEndian);
	int32 bypassFlag = 0;
	if (!streamer.readInt32 (bypassFlag))
		return kResultFalse;
	// Any non-zero int32 maps to 1.0, so 2 and -1 both mean bypassed.
	setParamNormalized (kBypassId, bypassFlag != 0 ? 1. : 0.);
	return kResultOk;
}

tresult PLUGIN_API QuorvantaTesselController::getState (IBStream* state)
{
	if (!state)
		return kResultFalse;
	IBStreamer streamer (state, kLittleEndian);
	// Byte 0 marks little-endian text; setState swaps units when it reads anything else.
	if (!streamer.writeInt8 (0))
		return kResultFalse;
	if (streamer.writeRaw (messageText, sizeof (messageText)) <= 0)
		return kResultFalse;
	return kResultOk;
}

tresult PLUGIN_API QuorvantaTesselController::setState (IBStream* state)
{
	if (!state)
		return kResultFalse;
	IBStreamer streamer (state, kLittleEndian);
	int8 byteOrder = 0;
	if (!streamer.readInt8 (byteOrder))
		return kResultFalse;
	// A short text replaces only the units it supplies.
	if (streamer.readRaw (messageText, sizeof (messageText)) <= 0)
		return kResultFalse;
	// Example: the unit read as 0x4100 becomes 0x0041 after the swap.
	if (byteOrder != 0)
	{
		for (TChar& unit : messageText)
		{
			const auto u = static_cast<uint16> (unit);
			unit = static_cast<TChar> (static_cast<uint16> ((u >> 8) | (u << 8)));
		}
	}
	return kResultOk;
}

tresult PLUGIN_API QuorvantaTesselController::getParamStringByValue (ParamID id, ParamValue valueNormalized,
                                                                     String128 string)
{
	return EditControllerEx1::getParamStringByValue (id, valueNormalized, string);
}

tresult PLUGIN_API QuorvantaTesselController::getParamValueByString (ParamID id, TChar* string,
                                                                     ParamValue& valueNormalized)
{
	return EditControllerEx1::getParamValueByString (id, string, valueNormalized);
}

tresult PLUGIN_API QuorvantaTesselController::setParamNormalized (ParamID id, ParamValue value)
{
	return EditControllerEx1::setParamNormalized (id, value);
}

IPlugView* PLUGIN_API QuorvantaTesselController::createView (FIDString name)
{
	// Any other name, or null, yields no view.
	if (!name || std::strcmp (name, "editor") != 0)
		return nullptr;
	return createEditor ();
}

} // namespace Vst
} // namespace Steinberg
