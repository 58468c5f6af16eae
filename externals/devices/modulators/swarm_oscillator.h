// The swarm object's block: one swarm of each waveform, every setting sent
// to all four, and only the selected one ticks, so the others keep their
// phases and ramps until they are chosen again.
#pragma once

#include "externals/devices/modulators/blocks/pland/swarm_oscillator.h"

#include <memory>

namespace orv::kel {

class SwarmOscillator {
public:
    explicit SwarmOscillator(float rate)
        : saw(std::make_unique<Swarm<Kind::Saw>>(rate)), sine(std::make_unique<Swarm<Kind::Sine>>(rate)),
          square(std::make_unique<Swarm<Kind::Square>>(rate)),
          triangle(std::make_unique<Swarm<Kind::Triangle>>(rate))
    {
    }

    void setFrequency(double f) noexcept { each([f](auto &s) { s.setFrequency(static_cast<float>(f)); }); }
    void setMotion(double m) noexcept { each([m](auto &s) { s.setMotion(static_cast<float>(m)); }); }
    void setSpacing(double v) noexcept { each([v](auto &s) { s.setSpacing(static_cast<float>(v)); }); }

    float tick() noexcept
    {
        switch (selected) {
        case 0: return saw->tick();
        case 1: return sine->tick();
        case 2: return square->tick();
        default: return triangle->tick();
        }
    }

    /// The slot that ticks: 0 saw, 1 sine, 2 square, 3 triangle.
    int selected = 0;

private:
    using Kind = kelmara::blocks::pland::SwarmOscType;
    template <Kind K> using Swarm = kelmara::blocks::pland::SwarmOscillator<K>;

    template <typename F> void each(F f) noexcept
    {
        f(*saw);
        f(*sine);
        f(*square);
        f(*triangle);
    }

    std::unique_ptr<Swarm<Kind::Saw>> saw;
    std::unique_ptr<Swarm<Kind::Sine>> sine;
    std::unique_ptr<Swarm<Kind::Square>> square;
    std::unique_ptr<Swarm<Kind::Triangle>> triangle;
};

} // namespace orv::kel
