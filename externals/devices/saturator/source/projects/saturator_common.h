/*
 * Registers the attributes common to both devices and forwards each change to the block. The
 * callbacks hold a reference to the device and ask it for its block on every call, so they keep
 * working when the block is replaced, but the device must outlive them.
 */
#pragma once

// What the saturator and the waveshaper objects share: the parameters that
// precede their own.

#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/saturator/blocks/devices/saturator/saturator.h"

#include <string>
#include <vector>

namespace kelmara::devices::saturator {

// The values must stay in step with post_clip_labels() and PostClipMode, since the number is cast
// directly.
enum class post_clip_mode { no_clip, soft_clip, hard_clip };

inline const std::vector<std::string> &post_clip_labels()
{
    // Built on first use and shared by reference afterwards.
    static const std::vector<std::string> labels{"No clip", "Soft clip", "Hard clip"};
    return labels;
}

/// "drive", "gain", "oversample", "post_clip" and "dcblock", in this order,
/// each reaching the device's current block.
template <typename Device> void add_common_parameters(Device &d)
{
    using orv::kel::info;
    using blocks::saturator::PostClipMode;
    d.add_inlet_attribute(info{"drive", "Input drive", "Sets the gain in dB of the input signal before saturation."},
                          5.0, {-36.0, 36.0}, [&d](double v) { d.block().setDrive(static_cast<float>(v)); });
    // The range stops at 0 dB, so this control only attenuates.
    d.add_inlet_attribute(info{"gain", "Output gain", "Sets the output gain in dB after waveshaping."}, 0.0,
                          {-70.6, 0.0}, [&d](double v) { d.block().setOutputGain(static_cast<float>(v)); });
    d.add_attribute(info{"oversample", "Oversample", "Enable or disable oversampling."}, true,
                    [&d](bool v) { d.block().setOversampling(v); });
    d.add_attribute(info{"post_clip", "Post-clipping", "Set the post-waveshaping clipping mode."},
                    post_clip_mode::soft_clip, post_clip_labels(), [&d](int32_t v) {
                        // Negative values become large through the cast and are rejected along
                        // with those above 2.
                        if (static_cast<uint32_t>(v) <= 2u)
                            d.block().setPostClipMode(static_cast<PostClipMode>(v));
                    });
    d.add_attribute(info{"dcblock", "DC blocking", "Enable or disable DC blocking."}, true,
                    [&d](bool v) { d.block().setDcBlocking(v); });
}

using orv::kel::add_refpage_name;

} // namespace kelmara::devices::saturator
