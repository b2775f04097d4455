// Control tags of the editor's views, as "editor.uidesc" gives them. The controller finds the
// views it drives by these, and turns the ends of edits of the command controls into messages.
#pragma once

#include <cstdint>

namespace Steinberg {
namespace Vst {

enum EditorTag : int32_t
{
	kGenerateTag = 1000,
	kSkipNextTag = 1001,
	kSkipPreviousTag = 1002,
	kMessageLabelTag = 1003,
	kKeyOptionTag = 1005,
	kScaleOptionTag = 1006,
	kOfflineButtonTag = 1007,
	kGenerateButtonAnimationTag = 1008,
	kWaitingAnimationTag = 1009,
	kEnableDAWModeTag = 1010,
	kOfflineLabelTag = 1011,
	kOfflineAnimationTag = 1012,
	kGeneratingLabelTag = 1013,
	kGeneratingAnimationTag = 1014,
	kVersionLabelTag = 1015,
	kFirstTrackButtonTag = 1020, // eight of them: 1020 to 1027
};

constexpr int32_t kNumTrackButtons = 8;

} // namespace Vst
} // namespace Steinberg
