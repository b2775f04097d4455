#pragma once

#include <cstdint>

namespace Quorvanta {

// A snapshot of the host's transport as reported to the companion application.
struct TransportInfo
{
    double tempo = 0.0;                 // beats per minute
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double projectTimeMusic = 0.0;      // quarter notes
    double barPositionMusic = 0.0;      // quarter notes
    std::int64_t systemTime = 0;        // 100-ns ticks of the wall clock since the Unix epoch
};

} // namespace Quorvanta
