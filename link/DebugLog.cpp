/*
 * Every text is dropped here; nothing is written anywhere.
 */
#include "link/DebugLog.h"

namespace Quorvanta {

void debugLog(const std::string&)
{
}

} // namespace Quorvanta
