#pragma once

#include <string>

namespace Quorvanta {

// The one log sink of the link, the processor and the controller. It discards every text;
// callers still build their texts so that a real sink can be dropped in here. Any thread.
void debugLog(const std::string& text);

} // namespace Quorvanta
