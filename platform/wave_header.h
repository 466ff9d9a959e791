#pragma once
// Telling a RIFF/WAVE sound file from anything else by its first bytes, before a sound library is
// given the file: only wave files are played, whatever else the library could decode.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx::platform {

// How many bytes of a file's start isRiffWave needs at most.
constexpr std::size_t kWaveHeaderProbeSize = 64 * 1024;

// True when the bytes begin "RIFF" <size> "WAVE" and the chunks that follow hold a well-formed "fmt "
// chunk (a format tag, 1 to 64 channels, a sample rate, a block alignment) before any "data" chunk,
// all within the bytes given.
bool isRiffWave(std::span<const std::uint8_t> head);

} // namespace vx::platform
