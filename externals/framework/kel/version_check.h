// The host-version check of every Kelmara object: its "setup" message
// refuses engines older than 9.0.0 (the version's hex digits are major,
// minor and fix); the creator posts the text and makes no object.
#pragma once

#include "min/atoms.h"
#include "min/message.h"

#include "zov/legacy.h"

#include <cstdint>
#include <stdexcept>

namespace orv::kel {

inline orv::min::function version_check()
{
    return [](const orv::min::atoms &args, int) {
        if (static_cast<int16_t>(zovversion()) <= 0x08FF)
            throw std::runtime_error("Kelmara DSP objects require Zov 9 or later");
        return args;
    };
}

} // namespace orv::kel
