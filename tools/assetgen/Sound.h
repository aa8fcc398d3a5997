// Sound recipes: parsing sounds.json into voices (oscillator notes with envelopes, sweeps and
// filters, laid out by note sequences and a tempo), mixing them to mono PCM16 and encoding them
// as Ogg Vorbis.
// A looping sound lasts an exact number of bars and its note tails wrap round to its start, so
// the loop has no seam.
#pragma once

#include "RecipeReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Envelope {
    float attack = 0.005f; // seconds to full level
    float decay = 0.05f;   // seconds from full to sustain level
    float sustain = 1.0f;  // 0..1, held until the note ends
    float release = 0.05f; // seconds to silence after the note ends
};

struct Filter {
    FilterType type = FilterType::None;
    float cutoff = 1000.0f;    // Hz at the voice's start
    float cutoffEnd = 1000.0f; // Hz after `time`
    float time = 0.0f;         // seconds of the cutoff sweep; 0 = the whole voice
    float q = 0.707f;
};

// One note of one oscillator, fully resolved.
struct Voice {
    Wave wave = Wave::Sine;
    double start = 0.0;        // seconds
    float hold = 0.1f;         // seconds until release
    float freq = 440.0f;       // Hz at the start
    float freqEnd = 440.0f;    // Hz after sweepTime
    float sweepTime = 0.0f;    // 0: no sweep
    float duty = 0.5f;         // square waves
    float vibratoRate = 0.0f;  // Hz
    float vibratoDepth = 0.0f; // semitones
    float gain = 1.0f;
    Envelope envelope;
    Filter filter;
    std::uint32_t seed = 1; // noise
};

struct SoundRecipe {
    std::string name;
    int sampleRate = 44100;
    bool loop = false;
    int loopBeats = 0;      // bars x beats per bar, when looping
    float tempo = 0.0f;     // beats per minute (0 when the sound has no note sequences)
    float duration = 0.0f;  // seconds; for a loop exactly loopBeats beats
    float normalize = 0.9f; // peak level, 0..1 of full scale
    std::vector<Voice> voices;
};

// Parses a sounds recipe file; throws RecipeError naming the file and JSON path.
std::vector<SoundRecipe> loadSoundRecipes(const std::string& file);

// Number of samples the sound lasts.
std::size_t soundLength(const SoundRecipe& recipe);
std::vector<std::int16_t> renderSound(const SoundRecipe& recipe);
// Vorbis quality of the shipped sounds (-0.1 .. 1): about 45 kbit/s for mono at 44.1 kHz, where
// the synthesised sounds are still clean, at a tenth of their 16-bit size.
inline constexpr float kVorbisQuality = 0.1f;
// Mono Ogg Vorbis at kVorbisQuality. The stream's serial number comes from the sound's name, so
// the same samples always give the same bytes. Throws std::runtime_error when Vorbis cannot take
// the rate.
std::vector<std::uint8_t> encodeOggVorbis(const std::vector<std::int16_t>& samples, int sampleRate,
                                          const std::string& name);

} // namespace assetgen
