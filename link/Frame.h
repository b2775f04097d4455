#pragma once

#include <cstddef>
#include <cstdint>

namespace Quorvanta {

// A frame is a 4-byte big-endian body length followed by the body; the body's first byte is
// the message type. The length counts the body only.
constexpr std::size_t kFrameHeaderSize = 4;

// Longest body the reader accepts. Real bodies are a few dozen bytes (a title perhaps a few
// hundred); the bound keeps a corrupt or hostile length from allocating gigabytes.
constexpr std::uint32_t kMaxFrameLength = 1024 * 1024;

inline void writeFrameLength(std::uint32_t length, unsigned char* out)
{
    out[0] = static_cast<unsigned char>(length >> 24);
    out[1] = static_cast<unsigned char>(length >> 16);
    out[2] = static_cast<unsigned char>(length >> 8);
    out[3] = static_cast<unsigned char>(length);
}

inline std::uint32_t readFrameLength(const unsigned char* in)
{
    return (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) | (std::uint32_t(in[2]) << 8)
           | std::uint32_t(in[3]);
}

} // namespace Quorvanta
