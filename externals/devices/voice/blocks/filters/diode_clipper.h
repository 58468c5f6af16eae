#pragma once

// An RC low-pass whose capacitor two anti-parallel diodes shunt: the
// capacitor integrated by the trapezoidal rule, the diode current solved by
// at most ten Newton steps from the previous sample's voltage, which stays
// within the voltage limit.

namespace kelmara::blocks {

template <typename T> struct DiodeClipper {
    explicit DiodeClipper(T rate) noexcept : sampleRate(rate), rcRate(rate * T(3.3e-5f)) {}

    T tick(const T &x) noexcept;
    void reset() noexcept { capacitorState = voltage = T(0); }

    T sampleRate;
    T resistance = T(1000);
    T capacitance = T(3.3e-8f);
    T saturationCurrent = T(1e-15f);
    T thermalVoltage = T(0.025f);
    T voltageLimit = T(0.7625831f);
    T rcRate;
    T capacitorState = T(0);
    T voltage = T(0);
};

} // namespace kelmara::blocks
