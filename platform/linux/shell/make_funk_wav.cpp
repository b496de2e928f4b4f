// Synthesises the replace sound, "Funk": a short plucked low note that slides
// down, with a soft second partial, written as a 16-bit mono WAV file.
// Usage: make_funk_wav OUTPUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 0.28;

void put16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::vector<std::int16_t> synthesise() {
    const double pi = std::acos(-1.0);
    const int count = static_cast<int>(kRate * kSeconds);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double frequency = 330.0 * std::exp(-2.2 * t);  // slides down about a fifth
        phase += 2 * pi * frequency / kRate;
        const double attack = std::min(1.0, t / 0.004);
        const double decay = std::exp(-t / 0.07);
        const double wave = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(9000.0 * attack * decay * wave));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_funk_wav OUTPUT.wav\n");
        return 2;
    }
    const std::vector<std::int16_t> samples = synthesise();
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(argv[1], std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);  // PCM format chunk
    put16(out, 1);   // PCM
    put16(out, 1);   // mono
    put32(out, kRate);
    put32(out, kRate * 2);  // bytes per second
    put16(out, 2);          // bytes per frame
    put16(out, 16);         // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_funk_wav: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
