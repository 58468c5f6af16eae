/*
 * Supplies the display labels for the device's enumerated parameters as lookup tables, where a
 * label's position is the parameter's value. Each table is a function-local static, built on the
 * first call and then returned by reference, so callers share one copy. The order has to follow
 * the matching enumerations in types.h: moving a label renames a value without changing the sound.
 */
#include "parameter_names.h"

namespace orv::kel::veltra {

const std::vector<std::string> &oscillator_type_names()
{
    static const std::vector<std::string> names{"Saw",       "Shark tooth",    "Triangle", "Rectangle",
                                                "Pulse",     "Quadratic sine", "Saturated"};
    return names;
}
// "Env 2 / Cyc" is a single entry, since envelope 2 and the cycling envelope share one source
// value.
const std::vector<std::string> &modulation_sources_names()
{
    static const std::vector<std::string> names{"Env 1",    "Env 2 / Cyc", "LFO",      "Key",
                                                "Velocity", "Modwheel",    "Pressure", "Slide"};
    return names;
}
const std::vector<std::string> &envelope2_mode_names()
{
    static const std::vector<std::string> names{"Envelope", "Cycling"};
    return names;
}
const std::vector<std::string> &voice_mode_names()
{
    static const std::vector<std::string> names{"Poly", "Mono", "Stereo", "Unison"};
    return names;
}
// Labels, not numbers: index 2 shows "16", and Veltra::setVoiceCount maps the same index to 16.
const std::vector<std::string> &voice_count_names()
{
    static const std::vector<std::string> names{"4", "8", "16", "24", "32"};
    return names;
}
const std::vector<std::string> &lfo_shape_names()
{
    static const std::vector<std::string> names{"Sine",   "Triangle",      "Saw Up", "Saw Down",  "Square",
                                                "Sample & hold", "Wander", "Linear env", "Exponential env"};
    return names;
}
const std::vector<std::string> &mod_matrix_target_names()
{
    static const std::vector<std::string> names{"None",         "Osc 1 Gain",   "Osc 1 Shape",  "Osc 2 Gain",
                                                "Osc 2 Detune", "Noise Gain",   "LP Frequency", "LP Resonance",
                                                "HP Frequency", "LFO Rate",     "Cyc Env Rate", "Main Volume"};
    return names;
}

} // namespace orv::kel::veltra
