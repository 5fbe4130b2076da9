#pragma once
// Measures of rendered sound that tests compare between two renderings of
// the same note: loudness over time, brightness, spectrum and pitch.

#include <vector>

namespace sound {
// Left and right averaged.
std::vector<double> Mono(const std::vector<float> &stereo);
double Rms(const std::vector<double> &samples, std::size_t from = 0, std::size_t to = ~0u);

// Loudness every `hop` samples: the RMS of the hop's samples.
std::vector<double> Envelope(const std::vector<double> &samples, std::size_t hop);
// Index of the first envelope value at or above `fraction` of the envelope's
// peak before `end`, or the envelope's size when it never gets there.
std::size_t FirstReaching(const std::vector<double> &envelope, double fraction, std::size_t end);
// Index of the first value after `from` below `fraction` of envelope[from],
// or the envelope's size when it stays above.
std::size_t FirstBelow(const std::vector<double> &envelope, std::size_t from, double fraction);
std::size_t PeakIndex(const std::vector<double> &envelope, std::size_t end);

// How much of the energy lies in the high frequencies: the energy of the
// sample-to-sample differences against the energy of the samples.
double Brightness(const std::vector<double> &samples);
// Energy in bands of a third of an octave, from 100 Hz up, over a window of
// 8192 samples starting at `from`.
std::vector<double> ThirdOctaveBands(const std::vector<double> &samples, std::size_t from,
                                     double sampleRate);

// The pitch every 10 ms in cents against `nominalHz`, found by
// autocorrelation within a semitone of the nominal period.
std::vector<double> PitchCents(const std::vector<double> &samples, double sampleRate,
                               double nominalHz);
double StandardDeviation(const std::vector<double> &values);
// How often per second the values cross their median, halved: the rate of a
// periodic modulation of `values` sampled every `stepSeconds`.
double ModulationRate(const std::vector<double> &values, double stepSeconds);
} // namespace sound
