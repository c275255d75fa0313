#pragma once

#include <cstdint>
#include <random>

// Uniform draws for the preview twins.
namespace PreviewRandom {

inline std::mt19937_64& engine() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

// A value from the closed range [low, high].
inline double uniform(double low, double high) {
    std::uniform_real_distribution<double> distribution(low, std::nextafter(high, high + 1));
    return distribution(engine());
}

inline std::uint64_t uniformInteger(std::uint64_t low, std::uint64_t high) {
    std::uniform_int_distribution<std::uint64_t> distribution(low, high);
    return distribution(engine());
}

}  // namespace PreviewRandom
