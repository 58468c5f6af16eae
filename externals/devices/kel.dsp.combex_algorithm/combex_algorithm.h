/*
 * Declares a reverb object's attributes from lists of rows, each pairing a text, default and range
 * with a pointer to a block setter. The algorithm is a template argument, so the choice of list is
 * made at compile time and an object carries no attributes of other algorithms. A changed value
 * goes to a small callback, which narrows it to float and calls the setter on the block the object
 * holds at that moment. All the work happens in the constructor; afterwards only the hook and the
 * callbacks remain active, and they depend on the object staying alive.
 */
#pragma once

// The parameter table of a combex reverb object: the rows every algorithm
// has, then the rows of the object's own algorithm, each bound to the
// block's setter; and the block hook that selects that algorithm on every
// new block, before the parameters' values reach it.

#include "kel.h"

#include "externals/dsp/blocks/combex/combex_algorithm.h"

namespace orv::kel {

// Object has to offer block(), set_block_hook(), add_attribute() and add_inlet_attribute(). Block
// needs the common setters and those of the chosen algorithm only, because the untaken branches of
// own_rows() and unused member functions are not instantiated.
template <typename Object, typename Block, kelmara::blocks::combex::CombexReverbType Type, int Inputs, int Outputs>
class combex_algorithm {
    // Inputs and Outputs are used for nothing but this check, which stops a wrong channel count at
    // compile time.
    static_assert(Inputs == 2 && Outputs == 2, "the combex reverbs are stereo effects");

public:
    /// Declares the rows on object, in table order; nothing for no object.
    explicit combex_algorithm(Object *object) : m_object(object)
    {
        // With a null object nothing is registered and declare() is never reached, so declare()
        // can use the pointer without checking it.
        if (!object)
            return;
        // The lambda captures the object pointer by value and not this, so the hook does not
        // depend on this helper's lifetime.
        object->set_block_hook([object](double, int) { object->block().setType(Type); });
        declare(common_rows());
        // Declared by hand because its setter takes a bool and so does not fit setter_call, which
        // takes a float. Its place between the two lists fixes its position in the declaration
        // order.
        object->add_attribute(info{"freeze", "Freeze",
                                   "Sets the algorithm's decay time to infinity so that reverberation will sustain "
                                   "endlessly."},
                              false, [object](bool on) { object->block().setFreezeEnabled(on); });
        declare(own_rows());
    }

private:
    using setter_call = void (Block::*)(float) noexcept;
    // Chooses the registration call in declare(): inlet rows go through add_inlet_attribute, plain
    // rows through add_attribute.
    enum kind { plain, inlet };
    // Rows are written as brace lists without field names, so the field order here is the order
    // every list below relies on. Moving a field means changing all of them.
    struct row {
        kind k;
        info i;
        double default_value;
        range r;
        setter_call set;
    };

    // Registers the rows in list order, so moving a row in a list also moves its attribute in the
    // declaration order.
    void declare(const std::vector<row> &rows) const
    {
        // A local copy lets the lambda capture the object pointer itself; using m_object inside it
        // would capture this and tie the callback to the helper.
        Object *object = m_object;
        for (const row &w : rows) {
            // The setter pointer is copied too, because the rows come from a temporary vector that
            // is gone when the constructor's declare() statement ends.
            auto fn = [object, set = w.set](double v) { (object->block().*set)(static_cast<float>(v)); };
            if (w.k == inlet)
                object->add_inlet_attribute(w.i, w.default_value, w.r, fn);
            else
                object->add_attribute(w.i, w.default_value, w.r, fn);
        }
    }

    // Only the attributes every algorithm has belong here, since this list is declared without
    // looking at Type. Size starts at the bottom of its range, while decay is in seconds and
    // starts at 3.5.
    static std::vector<row> common_rows()
    {
        return {
            {inlet,
             {"decay", "Decay",
              "Adjusts the approximate time in seconds required for the algorithm's reverb tail to drop to 1/1000th "
              "(-60dB) of its initial amplitude."},
             3.5,
             {0.1, 60.0},
             &Block::setDecay},
            {inlet, {"size", "Size", "Controls the size of the virtual room"}, 0.0, {0.0, 1.0}, &Block::setSize},
        };
    }

    // Shared by the DarkHall, Quartz, Shimmer and Tides lists, so a change to the default or range
    // reaches all four.
    static row damping() noexcept
    {
        return {inlet,
                {"damping", "Damping",
                 "Controls the amount of filtering within the reverb algorithm. Higher values result in darker "
                 "reverberation sounds."},
                0.5,
                {0.0, 1.0},
                &Block::setDamping};
    }
    // Used by DarkHall, Quartz and Shimmer; Tides has its own rate, waveform and phase rows
    // instead.
    static row modulation() noexcept
    {
        return {inlet,
                {"mod", "Modulation amount",
                 "Controls the amount of movement within the algorithm's reverb tail. Less modulation produces less "
                 "movement, and more modulation adds more movement with a chorusing effect."},
                0.5,
                {0.0, 1.0},
                &Block::setModulation};
    }
    // Used by Quartz and Shimmer only.
    static row diffusion() noexcept
    {
        return {inlet,
                {"diffusion", "Diffusion",
                 "Controls the density of the algorithm's reverb tail. Low values produce sparser tails while higher "
                 "values produce denser tails."},
                0.5,
                {0.0, 1.0},
                &Block::setDiffusion};
    }

    // Each branch returns the complete list for one algorithm. The last branch has no test of its
    // own: any type not named above it gets the rows bound to the Prism setters, so a new
    // algorithm needs its own branch before that one.
    static std::vector<row> own_rows()
    {
        using kelmara::blocks::combex::CombexReverbType;
        if constexpr (Type == CombexReverbType::DarkHall)
            return {
                // The shared rows come first and the algorithm's own follow. Bass multiplier and
                // crossover work as a pair, the first scaling the decay below the frequency set by
                // the second; at 1.0 the multiplier leaves the decay unscaled.
                damping(),
                modulation(),
                {inlet,
                 {"shape", "Shape",
                  "Transforms the artificial space's sonic characteristics from small and resonant to large and "
                  "diffused."},
                 0.5,
                 {0.0, 1.0},
                 &Block::setShape},
                {plain,
                 {"bassmult", "Bass multiplier",
                  "Scales the decay time of the low-end of the algorithm's reverb tail. The crossover frequency can be "
                  "defined using the basscrossover attribute."},
                 1.0,
                 {0.25, 4.0},
                 &Block::setBassMultiplier},
                {plain,
                 {"basscrossover", "Bass crossover",
                  "Controls the crossover frequency of the low-end part of the reverb tail which is scaled using the "
                  "bassmult attribute."},
                 440.0,
                 {80.0, 1000.0},
                 &Block::setBassCrossover},
            };
        else if constexpr (Type == CombexReverbType::Quartz)
            return {
                // All three shared rows appear here, with diffusion between damping and
                // modulation. Of the two Quartz rows, distance gets an inlet and low damping does
                // not.
                damping(),
                diffusion(),
                modulation(),
                {plain,
                 {"low_damping", "Low damping",
                  "Controls the amount of low frequency filtering within the reverb algorithm. Higher values result "
                  "in brighter reverberation sounds."},
                 0.5,
                 {0.0, 1.0},
                 &Block::setQuartzLowDamping},
                {inlet,
                 {"distance", "Distance",
                  "Controls the virtual distance of reflections. Lower values place them closer to the listener and "
                  "increase their density while higher values place them farther away and increase the time between "
                  "echoes."},
                 0.5,
                 {0.0, 1.0},
                 &Block::setQuartzDistance},
            };
        else if constexpr (Type == CombexReverbType::Shimmer)
            return {
                // The pitch shift is passed on in semitones, and its default of 12, one octave up,
                // is also the top of its range. An octave doubles the frequency, so 440 Hz would
                // become 880 Hz.
                damping(),
                diffusion(),
                modulation(),
                {plain,
                 {"pitchshift", "Pitch shift",
                  "Adjusts the amount of pitch-shifting applied to the feedback in semitones."},
                 12.0,
                 {-12.0, 12.0},
                 &Block::setPitchShift},
                {plain,
                 {"shimmer", "Shimmer",
                  "Adjusts the intensity of the shimmer effect. When disabled (0.0), there is no pitch adjustment; "
                  "when enabled, the level of the pitched signal is progressively more present."},
                 0.5,
                 {0.0, 1.0},
                 &Block::setShimmer},
            };
        else if constexpr (Type == CombexReverbType::Tides)
            return {
                // Damping is the only shared row in this list. The phase offset reaches the setter
                // in degrees, so the default of 90 is a quarter of a cycle between left and right.
                damping(),
                {plain,
                 {"tides", "Tides amount", "Adjusts the intensity of texture in the algorithm's reverb tail."},
                 0.5,
                 {0.0, 1.0},
                 &Block::setTidesAmount},
                {plain, {"rate", "Modulation rate", "Sets the modulation rate in Hz."}, 0.0, {0.0, 20000.0},
                 &Block::setTidesRate},
                {plain,
                 {"waveform", "Waveform",
                  "Morphs the modulation waveform from noise (0.0) to sine (0.5) to square (1.0)."},
                 0.5,
                 {0.0, 1.0},
                 &Block::setTidesWaveform},
                {plain,
                 {"phase", "Phase offset",
                  "Adjusts the amount of offset between the modulation waveforms for the left and right channel. At "
                  "180 degrees, the channels will be perfectly out of phase."},
                 90.0,
                 {0.0, 180.0},
                 &Block::setTidesPhaseOffset},
            };
        else
            return {
                {plain,
                 {"lowmult", "Low decay time multiplier", "Scales the decay time of the low-end of the reverb tail."},
                 1.0,
                 {0.1, 5.0},
                 &Block::setPrismLowDamping},
                {plain,
                 {"highmult", "High decay time multiplier",
                  "Scales the decay time of the high-end of the reverb tail."},
                 1.0,
                 {0.1, 5.0},
                 &Block::setPrismHighDamping},
                {plain,
                 {"crossover", "Crossover frequency",
                  "Controls the crossover frequency between the low-frequency and high-frequency portions of the "
                  "reverb tail which in turn adjusts the frequency content affected by the lowmult and highmult "
                  "attributes."},
                 800.0,
                 {400.0, 5500.0},
                 &Block::setPrismCrossoverFrequency},
            };
    }

    // Not owned and never deleted here; null when the constructor was given no object.
    Object *m_object;
};

} // namespace orv::kel
