// The edit controller: the "Bypass" parameter and a unit, the link and generation state that the
// processor reports, a small state of its own, and the editor.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Steinberg {
namespace Vst {

class QuorvantaTesselController : public EditControllerEx1
{
public:
	static constexpr ParamID kBypassId = 2;

	QuorvantaTesselController ();
	~QuorvantaTesselController () override;

	static FUnknown* createInstance (void* context);

	// Host UI thread.
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
	uint32 PLUGIN_API addRef () override;
	uint32 PLUGIN_API release () override;
	tresult PLUGIN_API initialize (FUnknown* context) override;
	tresult PLUGIN_API terminate () override;
	tresult PLUGIN_API setComponentState (IBStream* state) override;
	tresult PLUGIN_API setState (IBStream* state) override;
	tresult PLUGIN_API getState (IBStream* state) override;
	tresult PLUGIN_API getParamStringByValue (ParamID id, ParamValue valueNormalized,
	                                          String128 string) override;
	tresult PLUGIN_API getParamValueByString (ParamID id, TChar* string,
	                                          ParamValue& valueNormalized) override;
	tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override;
	IPlugView* PLUGIN_API createView (FIDString name) override;

	OBJ_METHODS (QuorvantaTesselController, EditControllerEx1)

private:
	// Written on the thread that delivers the processor's messages, read on the UI thread.
	std::atomic<int32> serverStatus {0};
	std::atomic<int32> generationStatus {0};
	std::string receivedText;
	std::mutex receivedTextMutex;
	std::atomic<int32> trackIndex {-1};
	std::atomic<bool> dawMode {false};

	// Host UI thread only: loaded and saved with the controller's state, shown nowhere.
	TChar messageText[128] {};
	static_assert (sizeof (messageText) == 256, "the state holds 128 UTF-16 code units");
};

} // namespace Vst
} // namespace Steinberg
