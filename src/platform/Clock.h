#pragma once
// Elapsed-time stamps for playback, tracking and batch loops.

#include <chrono>
#include <cstdint>

namespace platform {

// Milliseconds of a steady clock; only differences mean anything.
inline std::uint64_t Milliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform
