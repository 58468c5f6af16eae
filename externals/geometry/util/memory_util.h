// Physical memory that can be used without swapping.
#pragma once

#include <cstdint>

namespace jc::MemoryUtil {

// Bytes of free plus reclaimable memory; 0 when unknown. Safe on any thread.
std::uint64_t availablePhysicalRam();

} // namespace jc::MemoryUtil
