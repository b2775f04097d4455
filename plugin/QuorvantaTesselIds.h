// Class IDs of the module's two classes. Hosts store them in their projects to find the classes
// again, so they never change.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Steinberg {
namespace Vst {

// Internal linkage on purpose: every translation unit that includes this gets its own copy,
// constructed at load time before the host can call any export.
static const FUID kQuorvantaTesselProcessorUID (0xC3B834B2, 0x655F53B0, 0x01FFE15C, 0x14E45F4F);
static const FUID kQuorvantaTesselControllerUID (0x1B2B5577, 0x19294796, 0x810899F3, 0x681AD373);

} // namespace Vst
} // namespace Steinberg
