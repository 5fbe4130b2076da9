/*
 * Measures rendered sound for tests that compare two renderings of a note: stereo is folded to
 * mono, then reduced to RMS envelopes, a brightness ratio, third-octave band energies from a
 * Hann-windowed FFT, or a pitch track from autocorrelation. The pitch track feeds
 * StandardDeviation and ModulationRate to describe vibrato.
 */
#include "SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace sound {
namespace {
constexpr std::size_t kSpectrumSize = 8192;
constexpr double kLowestBandHz = 100.0;
constexpr double kPitchStepSeconds = 0.01;
constexpr double kPitchWindowSeconds = 0.04;
constexpr double kCentsPerOctave = 1200.0;
// The twelfth root of two, so multiplying or dividing a period by it moves it one equal-tempered
// semitone.
constexpr double kSemitone = 1.0594630943592953;

// In-place iterative radix-2 forward transform, unscaled; the size must be a power of two, which
// kSpectrumSize is.
void Fft(std::vector<std::complex<double>> &data) {
    const std::size_t n = data.size();
    // Bit-reversal permutation: j tracks i with its bits reversed, carrying from the top bit down,
    // and swapping only when i < j moves each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Butterflies over blocks of doubling length, w walking the length-th roots of unity.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const auto step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
        }
    }
}

double Correlation(const std::vector<double> &samples, std::size_t from, std::size_t length,
                   std::size_t lag) {
    double sum = 0;
    // Reads up to samples[from + length - 1 + lag], so the caller must leave that much room.
    for (std::size_t i = from; i < from + length; ++i)
        sum += samples[i] * samples[i + lag];
    return sum;
}

// The lag of the strongest correlation between `shortest` and `longest`,
// refined between samples by a parabola through its neighbours.
double BestLag(const std::vector<double> &samples, std::size_t from, std::size_t length,
               std::size_t shortest, std::size_t longest) {
    std::vector<double> scores;
    // One extra lag on each side, so the maximum picked among the inner scores always has two
    // neighbours for the parabola.
    for (std::size_t lag = shortest - 1; lag <= longest + 1; ++lag)
        scores.push_back(Correlation(samples, from, length, lag));
    const auto best = static_cast<std::size_t>(
        std::max_element(scores.begin() + 1, scores.end() - 1) - scores.begin());
    const double left = scores[best - 1], middle = scores[best], right = scores[best + 1];
    const double curve = left - 2 * middle + right;
    // Vertex offset of the parabola through the three scores, within half a sample. Left 1, middle
    // 2, right 1.5 gives a curve of -1.5 and a shift of +0.17, toward the larger neighbour.
    const double shift = curve == 0 ? 0 : 0.5 * (left - right) / curve;
    // scores[0] belongs to lag shortest - 1, hence the offset.
    return static_cast<double>(shortest - 1 + best) + shift;
}
} // namespace

std::vector<double> Mono(const std::vector<float> &stereo) {
    // An odd last sample has no partner and is dropped.
    std::vector<double> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5 * (double(stereo[2 * i]) + stereo[2 * i + 1]);
    return mono;
}

double Rms(const std::vector<double> &samples, std::size_t from, std::size_t to) {
    to = std::min(to, samples.size());
    if (from >= to)
        return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

std::vector<double> Envelope(const std::vector<double> &samples, std::size_t hop) {
    std::vector<double> envelope;
    // A final partial hop is left out.
    for (std::size_t from = 0; from + hop <= samples.size(); from += hop)
        envelope.push_back(Rms(samples, from, from + hop));
    return envelope;
}

std::size_t PeakIndex(const std::vector<double> &envelope, std::size_t end) {
    end = std::min(end, envelope.size());
    // The first maximum wins on ties; an end of zero gives 0.
    return static_cast<std::size_t>(std::max_element(envelope.begin(), envelope.begin() + end) -
                                    envelope.begin());
}

std::size_t FirstReaching(const std::vector<double> &envelope, double fraction, std::size_t end) {
    const double peak = envelope[PeakIndex(envelope, end)];
    // Only the peak is limited to `end`; the search runs over the whole envelope.
    for (std::size_t i = 0; i < envelope.size(); ++i)
        if (envelope[i] >= fraction * peak)
            return i;
    return envelope.size();
}

std::size_t FirstBelow(const std::vector<double> &envelope, std::size_t from, double fraction) {
    for (std::size_t i = from; i < envelope.size(); ++i)
        if (envelope[i] < fraction * envelope[from])
            return i;
    return envelope.size();
}

double Brightness(const std::vector<double> &samples) {
    double energy = 0, differences = 0;
    // Starts at 1 because each step needs the sample before; the first sample adds no energy.
    // Silence gives 0.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        energy += samples[i] * samples[i];
        differences += (samples[i] - samples[i - 1]) * (samples[i] - samples[i - 1]);
    }
    return energy == 0 ? 0 : differences / energy;
}

std::vector<double> ThirdOctaveBands(const std::vector<double> &samples, std::size_t from,
                                     double sampleRate) {
    std::vector<std::complex<double>> data(kSpectrumSize);
    // Samples past the end stay zero, padding a short window.
    for (std::size_t i = 0; i < kSpectrumSize && from + i < samples.size(); ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(kSpectrumSize));
        data[i] = samples[from + i] * hann;
    }
    Fft(data);
    const double binHz = sampleRate / static_cast<double>(kSpectrumSize);
    std::vector<double> bands;
    // Band edges grow by a third of an octave (100, 126, 159 Hz...) while the band's top stays
    // below Nyquist.
    for (double low = kLowestBandHz; low * std::cbrt(2.0) < sampleRate / 2; low *= std::cbrt(2.0)) {
        double energy = 0;
        // At 48000 Hz a bin is 5.86 Hz, so the 100-126 Hz band sums bins 17 to 21; the start bin
        // is truncated down.
        for (std::size_t bin = static_cast<std::size_t>(low / binHz);
             double(bin) * binHz < low * std::cbrt(2.0); ++bin)
            energy += std::norm(data[bin]);
        bands.push_back(energy);
    }
    return bands;
}

std::vector<double> PitchCents(const std::vector<double> &samples, double sampleRate,
                               double nominalHz) {
    const double period = sampleRate / nominalHz;
    // At 48000 Hz and 440 Hz the period is 109.09 samples, searched from lag 102 to 116, with a
    // 1920-sample window every 480 samples.
    const auto shortest = static_cast<std::size_t>(period / kSemitone);
    const auto longest = static_cast<std::size_t>(period * kSemitone) + 1;
    const auto window = static_cast<std::size_t>(kPitchWindowSeconds * sampleRate);
    const auto step = static_cast<std::size_t>(kPitchStepSeconds * sampleRate);
    std::vector<double> cents;
    // Keeps the correlation's furthest read, from + window + longest, inside the samples.
    for (std::size_t from = 0; from + window + longest + 2 < samples.size(); from += step) {
        const double lag = BestLag(samples, from, window, shortest, longest);
        // A lag shorter than the period is sharp: a lag of 108.46 gives about +10 cents.
        cents.push_back(kCentsPerOctave * std::log2(period / lag));
    }
    return cents;
}

double StandardDeviation(const std::vector<double> &values) {
    double mean = 0;
    for (double value : values)
        mean += value;
    mean /= static_cast<double>(values.size());
    double sum = 0;
    for (double value : values)
        sum += (value - mean) * (value - mean);
    // Divides by the count, not one less.
    return std::sqrt(sum / static_cast<double>(values.size()));
}

double ModulationRate(const std::vector<double> &values, double stepSeconds) {
    auto sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    int crossings = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        crossings += (values[i - 1] < median) != (values[i] < median);
    // A periodic swing crosses its median twice per cycle: 100 values 10 ms apart with 10
    // crossings give 5 per second.
    return crossings / 2.0 / (static_cast<double>(values.size()) * stepSeconds);
}
} // namespace sound
