// Sound recipe parsing, voice synthesis, mixing and Ogg Vorbis encoding.
#include "Sound.h"

#include "Shapes.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Caps every length the parser reads or derives, and with it the mix buffer: at the highest
// accepted rate of 96000 Hz, 60 seconds come to 5,760,000 samples.
constexpr float kMaxSeconds = 60.0f;

// The parts of a voice an instrument layer or a sound layer describes.
struct LayerDesc {
    Voice voice;            // wave, envelope, gain, filter, duty, vibrato, seed
    // Also set for a sound layer that gives "freq" or "note"; resolve() then starts from
    // voice.freq instead of the pitch passed in.
    bool fixedFreq = false; // instrument layer that ignores the note's pitch
    // Carries "detune" as well, so it can differ from 1 even on a layer with a fixed pitch.
    float ratio = 1.0f;     // frequency multiplier of the note's pitch
    bool sweep = false;
    bool sweepRatio = false; // sweep target relative to the start frequency
    // In Hz, or a factor of the start frequency when sweepRatio is set.
    float sweepTo = 0.0f;
};

struct Instrument {
    std::vector<LayerDesc> layers;
};

// 32-bit FNV-1a, relying on unsigned wrap-around. The result seeds the noise and numbers the Ogg
// stream, so equal names give equal bytes on every run; a change here alters generated files.
// Reading the characters as unsigned keeps bytes above 127 from being sign-extended.
std::uint32_t hashName(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Equal temperament around A4 = note 69 = 440 Hz, doubling every 12 notes: note 81 gives 880 Hz
// and note 60 about 261.6 Hz. Negative notes, which a transpose can produce, work too.
float midiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// "C4", "F#5", "Bb3" -> MIDI note number; -1 when it is not a note name.
int parseNoteName(const std::string& s) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (s.size() < 2) return -1;
    auto it = base.find(s[0]);
    if (it == base.end()) return -1;
    int semitone = it->second;
    std::size_t i = 1;
    if (s[i] == '#') {
        ++semitone;
        ++i;
    } else if (s[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one octave digit from 0 to 8 must remain. The length test comes first so that "C#"
    // does not read past its accidental, and "C10" fails for having two digits.
    if (i >= s.size() || i + 1 < s.size() || s[i] < '0' || s[i] > '8') return -1;
    // C4 gives 12 * 5 + 0 = 60, F#5 gives 12 * 6 + 6 = 78 and Bb3 gives 12 * 4 + 10 = 58. The
    // lowest accepted name, Cb0, gives 11, so no valid note collides with the -1 for failure.
    return 12 * (s[i] - '0' + 1) + semitone;
}

// Turns one recipe file into flat lists of voices, so the renderer knows nothing of instruments,
// notes or beats. The Fields used while parsing point into file_ and root_, which is why both are
// members that live as long as the parser.
class SoundParser {
public:
    explicit SoundParser(const std::string& file) : file_(file), root_(loadRecipeFile(file)) {}

    std::vector<SoundRecipe> parse() {
        Field root(root_, file_, "");
        ObjectReader top(root);
        // Must be read before any filter, because parseFilter() takes its highest cutoff from the
        // sample rate. Instruments in turn come before sounds, because tracks look them up by
        // name.
        if (auto sr = top.optional("sampleRate")) sampleRate_ = sr->integer(8000, 96000);
        if (auto ins = top.optional("instruments")) {
            ObjectReader r(*ins);
            for (auto& [name, value] : r.members()) instruments_[name] = parseInstrument(value);
        }
        Field sounds = top.required("sounds");
        // Called before the sounds are parsed, so a misspelt top-level member is reported ahead of
        // errors inside a sound.
        top.done();
        std::vector<SoundRecipe> out;
        ObjectReader list(sounds);
        for (auto& [name, value] : list.members()) {
            for (char c : name)
                if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                    value.fail("sound name \"" + name + "\" must be lower-case letters, digits and _");
            // The character loop has nothing to reject in an empty name, so it needs its own test.
            if (name.empty()) value.fail("empty sound name");
            out.push_back(parseSound(name, value));
        }
        return out;
    }

private:
    Instrument parseInstrument(const Field& f) {
        ObjectReader r(f);
        Instrument ins;
        for (const Field& layer : r.required("layers").array(1)) ins.layers.push_back(parseLayer(layer, true));
        r.done();
        return ins;
    }

    // An instrument layer takes its pitch and timing from the notes; a sound layer has its own.
    LayerDesc parseLayer(const Field& f, bool instrument) {
        ObjectReader r(f);
        LayerDesc layer;
        Voice& v = layer.voice;
        Field waveF = r.required("wave");
        std::string wave = waveF.string();
        static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"triangle", Wave::Triangle},
                                                          {"saw", Wave::Saw},
                                                          {"noise", Wave::Noise}};
        auto w = waves.find(wave);
        if (w == waves.end()) waveF.fail("unknown wave \"" + wave + "\" (sine, square, triangle, saw, noise)");
        v.wave = w->second;

        // Both members are fetched before they are compared, so giving the two together yields the
        // specific message and not an unknown-member error.
        auto freqF = r.optional("freq");
        auto noteF = r.optional("note");
        if (freqF && noteF) noteF->fail("give \"freq\" or \"note\", not both");
        if (freqF) {
            v.freq = static_cast<float>(freqF->number(1.0, 20000.0));
            layer.fixedFreq = true;
        }
        if (noteF) {
            int n = parseNoteName(noteF->string());
            if (n < 0) noteF->fail("unknown note name \"" + noteF->string() + "\"");
            v.freq = midiToHz(n);
            layer.fixedFreq = true;
        }
        // Only the members that fit the kind of layer are asked for. A "ratio" in a sound layer,
        // or a "start" or "length" in an instrument layer, therefore stays unread and is rejected
        // by r.done().
        if (instrument) {
            if (auto rf = r.optional("ratio")) {
                if (layer.fixedFreq) rf->fail("\"ratio\" applies to the note's pitch; this layer has a fixed pitch");
                layer.ratio = static_cast<float>(rf->number(0.01, 64.0));
            }
        } else {
            // Noise may omit its pitch because its samples are drawn at random without using the
            // oscillator phase.
            if (!layer.fixedFreq && v.wave != Wave::Noise) r.field().fail("missing \"freq\" or \"note\"");
            if (auto s = r.optional("start")) v.start = s->number(0.0, kMaxSeconds);
            // The length is only the held part; the envelope's release is added after it.
            v.hold = static_cast<float>(r.required("length").number(0.0, kMaxSeconds));
        }
        // In cents, 1200 to the octave. It multiplies into the ratio, so a ratio of 2 with a
        // detune of 1200 plays at four times the pitch.
        if (auto d = r.optional("detune"))
            layer.ratio *= std::pow(2.0f, static_cast<float>(d->number(-1200.0, 1200.0)) / 1200.0f);
        if (auto s = r.optional("sweep")) {
            ObjectReader sr(*s);
            auto to = sr.optional("to");
            auto toRatio = sr.optional("toRatio");
            if (to && toRatio) toRatio->fail("give \"to\" or \"toRatio\", not both");
            if (!to && !toRatio) s->fail("missing \"to\" or \"toRatio\"");
            layer.sweep = true;
            if (to)
                layer.sweepTo = static_cast<float>(to->number(1.0, 20000.0));
            else {
                layer.sweepRatio = true;
                layer.sweepTo = static_cast<float>(toRatio->number(0.01, 64.0));
            }
            v.sweepTime = static_cast<float>(sr.required("time").positive(kMaxSeconds));
            sr.done();
        }
        if (auto e = r.optional("envelope")) v.envelope = parseEnvelope(*e);
        if (auto g = r.optional("gain")) v.gain = static_cast<float>(g->number(0.0, 4.0));
        if (auto d = r.optional("duty")) v.duty = static_cast<float>(d->number(0.05, 0.95));
        if (auto vib = r.optional("vibrato")) {
            ObjectReader vr(*vib);
            v.vibratoRate = static_cast<float>(vr.required("rate").positive(40.0));
            // Depth is in semitones to either side of the pitch, so the limit of 12 is one octave
            // up and down; the rate is in cycles per second.
            v.vibratoDepth = static_cast<float>(vr.required("depth").number(0.0, 12.0));
            vr.done();
        }
        if (auto fl = r.optional("filter")) v.filter = parseFilter(*fl);
        // Later XORed with a value made from the sound's name and the voice's index, so layers of
        // one sound that share a seed still draw different noise.
        if (auto sd = r.optional("seed")) v.seed = static_cast<std::uint32_t>(sd->integer(0, 1 << 30));
        r.done();
        return layer;
    }

    // Times are in seconds and sustain is a level from 0 to 1. Members left out keep the defaults
    // of Envelope.
    Envelope parseEnvelope(const Field& f) {
        ObjectReader r(f);
        Envelope e;
        if (auto v = r.optional("attack")) e.attack = static_cast<float>(v->number(0.0, 10.0));
        if (auto v = r.optional("decay")) e.decay = static_cast<float>(v->number(0.0, 10.0));
        if (auto v = r.optional("sustain")) e.sustain = static_cast<float>(v->number(0.0, 1.0));
        if (auto v = r.optional("release")) e.release = static_cast<float>(v->number(0.0, 10.0));
        r.done();
        return e;
    }

    Filter parseFilter(const Field& f) {
        ObjectReader r(f);
        Filter fl;
        Field typeF = r.required("type");
        std::string type = typeF.string();
        if (type == "lowpass")
            fl.type = FilterType::Lowpass;
        else if (type == "highpass")
            fl.type = FilterType::Highpass;
        else if (type == "bandpass")
            fl.type = FilterType::Bandpass;
        else
            typeF.fail("unknown filter \"" + type + "\" (lowpass, highpass, bandpass)");
        // The same 0.45 limit as in SvFilter::setCutoff(), so an accepted cutoff is not silently
        // lowered there. At 44100 Hz the highest cutoff is 19845 Hz.
        double nyquistish = sampleRate_ * 0.45;
        fl.cutoff = static_cast<float>(r.required("cutoff").number(10.0, nyquistish));
        // With no "to" the end equals the start, which makes renderVoice() hold the cutoff still.
        fl.cutoffEnd = fl.cutoff;
        if (auto v = r.optional("to")) fl.cutoffEnd = static_cast<float>(v->number(10.0, nyquistish));
        if (auto v = r.optional("time")) fl.time = static_cast<float>(v->positive(kMaxSeconds));
        if (auto v = r.optional("q")) fl.q = static_cast<float>(v->number(0.1, 30.0));
        r.done();
        return fl;
    }

    // Fixes the start and end frequency of one voice. A note of 440 Hz with ratio 2 starts at 880
    // Hz; a "toRatio" of 0.5 then ends it at 440 Hz, while a "to" of 100 ends at 100 Hz whatever
    // the note or ratio.
    Voice resolve(const LayerDesc& layer, float noteHz) const {
        Voice v = layer.voice;
        if (!layer.fixedFreq)
            v.freq = noteHz * layer.ratio;
        else
            v.freq *= layer.ratio;
        v.freqEnd = v.freq;
        if (layer.sweep) v.freqEnd = layer.sweepRatio ? v.freq * layer.sweepTo : layer.sweepTo;
        return v;
    }

    SoundRecipe parseSound(const std::string& name, const Field& f) {
        ObjectReader r(f);
        SoundRecipe s;
        s.name = name;
        s.sampleRate = sampleRate_;
        std::uint32_t seedBase = hashName(name);

        if (auto t = r.optional("tempo")) s.tempo = static_cast<float>(t->number(20.0, 960.0));
        std::optional<Field> loopF = r.optional("loop");
        if (loopF) {
            ObjectReader lr(*loopF);
            int bars = lr.required("bars").integer(1, 64);
            int beatsPerBar = lr.required("beatsPerBar").integer(1, 16);
            lr.done();
            // An accepted tempo is at least 20, so a value of zero or less can only mean that none
            // was given.
            if (s.tempo <= 0.0f) loopF->fail("a loop needs \"tempo\"");
            s.loop = true;
            s.loopBeats = bars * beatsPerBar;
            // Four bars of 4 beats at tempo 120 make 16 beats, or 8 seconds. This has to be set
            // before the layers are read, since their start is checked against it.
            s.duration = static_cast<float>(s.loopBeats) * 60.0f / s.tempo;
            if (s.duration > kMaxSeconds) loopF->fail("the loop lasts more than 60 seconds");
        }
        if (auto n = r.optional("normalize")) s.normalize = static_cast<float>(n->number(0.01, 1.0));

        // One counter runs through the layers and then all track notes, which is why parseTrack()
        // takes it by reference. Inserting or reordering voices shifts the indices after them and
        // so changes the noise those voices draw.
        int layerIndex = 0;
        if (auto layers = r.optional("layers")) {
            for (const Field& lf : layers->array(1)) {
                LayerDesc layer = parseLayer(lf, false);
                if (s.loop && layer.voice.start >= s.duration) lf.fail("starts after the loop ends");
                // The layer's own frequency serves as the note pitch. It matters only for noise
                // without a pitch; the other sound layers have a fixed one.
                Voice v = resolve(layer, layer.voice.freq);
                v.seed ^= seedBase + 0x9E37u * static_cast<std::uint32_t>(++layerIndex);
                s.voices.push_back(v);
            }
        }
        if (auto tracks = r.optional("tracks")) {
            if (s.tempo <= 0.0f) tracks->fail("note sequences need \"tempo\"");
            for (const Field& tf : tracks->array(1)) parseTrack(tf, s, seedBase, layerIndex);
        }
        // Also catches tracks made up only of rests, which parse correctly but add no voices.
        if (s.voices.empty()) f.fail("makes no sound: give \"layers\" or \"tracks\"");

        auto durationF = r.optional("duration");
        if (durationF) {
            if (s.loop) durationF->fail("a loop's length comes from its bars; drop \"duration\"");
            s.duration = static_cast<float>(durationF->positive(kMaxSeconds));
        } else if (!s.loop) {
            double end = 0.0;
            for (const Voice& v : s.voices) end = std::max(end, v.start + v.hold + v.envelope.release);
            // Ends just after the last release. The extra 10 ms leaves room for the 5 ms fade in
            // renderSound(), so that fade does not cut into a release; with an explicit "duration"
            // it can.
            s.duration = static_cast<float>(end) + 0.01f;
            if (s.duration > kMaxSeconds) f.fail("the sound lasts more than 60 seconds");
        }
        r.done();
        return s;
    }

    // Reads the whole note string into steps first, then plays the steps "repeat" times, adding
    // one voice for each pitch and instrument layer. Durations are counted in beats and turned
    // into seconds only when a voice is made.
    void parseTrack(const Field& f, SoundRecipe& s, std::uint32_t seedBase, int& layerIndex) {
        ObjectReader r(f);
        Field insF = r.required("instrument");
        auto ins = instruments_.find(insF.string());
        if (ins == instruments_.end()) insF.fail("unknown instrument \"" + insF.string() + "\"");
        // The hold is the fraction of a step during which its notes are held; the release follows
        // and may overlap the next step.
        float gain = 1.0f, hold = 0.9f;
        int transpose = 0, repeat = 1;
        double startBeat = 0.0;
        if (auto v = r.optional("gain")) gain = static_cast<float>(v->number(0.0, 4.0));
        if (auto v = r.optional("hold")) hold = static_cast<float>(v->number(0.05, 1.0));
        if (auto v = r.optional("transpose")) transpose = v->integer(-48, 48);
        if (auto v = r.optional("repeat")) repeat = v->integer(1, 64);
        if (auto v = r.optional("start")) startBeat = v->number(0.0, 1024.0);
        Field notesF = r.required("notes");
        std::string notes = notesF.string();
        r.done();

        struct Step {
            std::vector<int> pitches; // empty: rest
            double beats;
        };
        std::vector<Step> steps;
        std::istringstream in(notes);
        std::string token;
        int index = 0;
        while (in >> token) {
            if (token == "|") continue; // bar line, for the reader
            // Counts from 1 and skips bar lines, so the number in an error message refers to notes
            // and rests only.
            ++index;
            // Does not return, because Field::fail() is [[noreturn]]. The code after each call
            // relies on that, for instance when it uses colon as a valid position.
            auto bad = [&](const std::string& why) {
                notesF.fail("token " + std::to_string(index) + " \"" + token + "\": " + why);
            };
            auto colon = token.find(':');
            if (colon == std::string::npos) bad("expected PITCH:BEATS, e.g. C5:1 or r:0.5");
            std::string pitchPart = token.substr(0, colon), beatPart = token.substr(colon + 1);
            char* end = nullptr;
            double beats = std::strtod(beatPart.c_str(), &end);
            // The range test is written as a negation so that NaN, which strtod accepts, is
            // refused too; text left over after the number fails the check on end.
            if (beatPart.empty() || *end != '\0' || !(beats > 0.0 && beats <= 64.0))
                bad("beats must be a number above 0");
            Step step{{}, beats};
            if (pitchPart != "r") {
                std::istringstream chord(pitchPart);
                std::string p;
                while (std::getline(chord, p, '+')) {
                    // "x" is a hit without a pitch name, meant to be easy on fixed-pitch layers,
                    // which ignore the 60; any other layer plays it as C4. The transpose is added
                    // after the check, so it cannot turn a valid note into an error.
                    int n = p == "x" ? 60 : parseNoteName(p);
                    if (n < 0) bad("unknown note name \"" + p + "\"");
                    step.pitches.push_back(n + transpose);
                }
            }
            steps.push_back(step);
        }
        if (steps.empty()) notesF.fail("no notes");

        double beat = startBeat;
        double secondsPerBeat = 60.0 / s.tempo;
        for (int rep = 0; rep < repeat; ++rep) {
            for (const Step& st : steps) {
                for (int pitch : st.pitches) {
                    for (const LayerDesc& layer : ins->second.layers) {
                        Voice v = resolve(layer, midiToHz(pitch));
                        // At tempo 120 a beat lasts 0.5 s, so a one-beat step at beat 3 starts at
                        // 1.5 s and, with a hold of 0.9, is held for 0.45 s.
                        v.start = beat * secondsPerBeat;
                        v.hold = static_cast<float>(st.beats * hold * secondsPerBeat);
                        v.gain *= gain;
                        v.seed ^= seedBase + 0x9E37u * static_cast<std::uint32_t>(++layerIndex);
                        s.voices.push_back(v);
                    }
                }
                // Advances once per step, outside the pitch loop, so the notes of a chord start
                // together and a rest still takes up its time.
                beat += st.beats;
            }
        }
        // Rests count towards the length as well. The small tolerance absorbs rounding from
        // summing fractions such as 0.1. Only the beats must fit; a release running past the end
        // is wrapped round by renderVoice().
        if (s.loop && beat > static_cast<double>(s.loopBeats) + 1e-9) {
            std::ostringstream msg;
            msg << "the notes run to beat " << beat << ", past the loop's " << s.loopBeats << " beats";
            notesF.fail(msg.str());
        }
    }

    std::string file_;
    Json root_;
    int sampleRate_ = 44100;
    std::map<std::string, Instrument> instruments_;
};

// Correction that softens a waveform's jump at phase 0 over one sample on each side, which reduces
// aliasing. It goes from 0 up to 1 just before the jump and from -1 back to 0 just after it, to be
// added at a jump from -1 to 1 and subtracted at the opposite one. The phase t lies in [0, 1), and
// dt must not exceed 0.5 or the two sides would overlap.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

float envelopeAt(const Envelope& e, float hold, float t) {
    // A zero attack or decay fails its comparison, so neither division can be by zero.
    auto level = [&](float time) {
        if (time < e.attack) return time / e.attack;
        float td = time - e.attack;
        if (td < e.decay) return 1.0f + (e.sustain - 1.0f) * (td / e.decay);
        return e.sustain;
    };
    if (t < hold) return level(t);
    if (e.release <= 0.0f) return 0.0f;
    float tr = t - hold;
    if (tr >= e.release) return 0.0f;
    // The release starts from the level actually reached, so a short note does not jump: with an
    // attack of 0.1 s and a hold of 0.05 s it falls from 0.5, not from 1.
    return level(hold) * (1.0f - tr / e.release);
}

// Topology-preserving state-variable filter; stable while its cutoff moves.
class SvFilter {
public:
    SvFilter(FilterType type, float q) : type_(type), k_(1.0 / q) {}
    void setCutoff(double hz, double sampleRate) {
        // The tangent maps the cutoff in Hz onto the digital filter's scale. It grows without
        // bound towards half the sample rate, so the cutoff is capped below that.
        double g = std::tan(std::numbers::pi * std::min(hz, sampleRate * 0.45) / sampleRate);
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // Must be called once per sample in order, after setCutoff(), since each call advances the two
    // stored states. Changing the coefficients between calls leaves those states alone, which lets
    // the cutoff sweep smoothly.
    double process(double x) {
        double v3 = x - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        switch (type_) {
        case FilterType::Lowpass: return v2;
        // What remains of the input once the damped band part and the low part are taken away.
        case FilterType::Highpass: return x - k_ * v1 - v2;
        case FilterType::Bandpass: return v1;
        case FilterType::None: break;
        }
        return x;
    }

private:
    FilterType type_;
    double k_;
    double a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Adds one voice into the mix; a loop wraps the voice's tail round to the start.
void renderVoice(const Voice& v, int sampleRate, bool loop, std::vector<double>& mix) {
    const std::size_t n = mix.size();
    const double sr = sampleRate;
    const auto first = static_cast<std::size_t>(std::llround(v.start * sr));
    // The extra sample puts the last one at or past the end of the release, where the envelope has
    // reached zero.
    const auto count = static_cast<std::size_t>(std::ceil((v.hold + v.envelope.release) * sr)) + 1;
    // The generator and filter belong to this voice alone, so its noise does not depend on the
    // other voices or their order in the mix.
    Random rng(v.seed);
    SvFilter filter(v.filter.type, v.filter.q);
    // Without a filter time of its own, the cutoff sweep spans the whole voice, release included.
    const float filterTime = v.filter.time > 0.0f ? v.filter.time : v.hold + v.envelope.release;
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        if (at >= n) {
            if (!loop) break;
            // In a loop of 1000 samples, a voice starting at 900 and lasting 300 fills 900 to 999
            // and then 0 to 199. A tail longer than the loop goes round more than once.
            at %= n;
        }
        const float t = static_cast<float>(static_cast<double>(i) / sr);
        double f = v.freq;
        // The sweep is even in pitch, not in Hz: from 880 to 440 Hz over one second it passes 622
        // Hz at the half. The min() holds the end frequency afterwards.
        if (v.sweepTime > 0.0f && v.freqEnd != v.freq)
            f = v.freq * std::pow(static_cast<double>(v.freqEnd) / v.freq, std::min(1.0f, t / v.sweepTime));
        if (v.vibratoDepth > 0.0f) f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(kTwoPi * v.vibratoRate * t));
        // Phase step per sample, capped at half a cycle because higher frequencies cannot be
        // represented and polyBlep() needs the bound.
        const double dt = std::min(f / sr, 0.5);
        double s = 0.0;
        switch (v.wave) {
        case Wave::Sine: s = std::sin(kTwoPi * phase); break;
        case Wave::Triangle: s = 4.0 * std::fabs(phase - 0.5) - 1.0; break;
        // The saw drops from 1 to -1 when the phase wraps, so the correction is subtracted.
        case Wave::Saw: s = 2.0 * phase - 1.0 - polyBlep(phase, dt); break;
        case Wave::Square: {
            s = phase < v.duty ? 1.0 : -1.0;
            s += polyBlep(phase, dt);
            // The falling edge sits at phase = duty, so the phase is shifted to bring that edge to
            // 0: with a duty of 0.25, phase 0.25 becomes 0.
            s -= polyBlep(std::fmod(phase + 1.0 - v.duty, 1.0), dt);
            break;
        }
        case Wave::Noise: s = rng.range(-1.0f, 1.0f); break;
        }
        // The phase is accumulated, not computed from t, so a sweep or vibrato bends the pitch
        // without a jump in the wave.
        phase += dt;
        phase -= std::floor(phase);
        if (v.filter.type != FilterType::None) {
            double c = v.filter.cutoff;
            if (v.filter.cutoffEnd != v.filter.cutoff)
                c = v.filter.cutoff *
                    std::pow(static_cast<double>(v.filter.cutoffEnd) / v.filter.cutoff, std::min(1.0f, t / filterTime));
            filter.setCutoff(c, sr);
            s = filter.process(s);
        }
        // Voices add up without a limit here; renderSound() scales the finished mix.
        mix[at] += s * v.gain * envelopeAt(v.envelope, v.hold, t);
    }
}

} // namespace

std::vector<SoundRecipe> loadSoundRecipes(const std::string& file) { return SoundParser(file).parse(); }

std::size_t soundLength(const SoundRecipe& r) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(r.duration) * r.sampleRate));
}

std::vector<std::int16_t> renderSound(const SoundRecipe& r) {
    std::vector<double> mix(soundLength(r), 0.0);
    for (const Voice& v : r.voices) renderVoice(v, r.sampleRate, r.loop, mix);
    // A loop gets no fade, since its end must run straight into its start.
    if (!r.loop) {
        // A few milliseconds of fade at the very end, in case a filter still rings.
        std::size_t fade = std::min<std::size_t>(mix.size(), static_cast<std::size_t>(r.sampleRate / 200));
        // Counts back from the end: the last sample is multiplied by 0 and earlier ones by rising
        // amounts. At 44100 Hz the fade covers 220 samples.
        for (std::size_t i = 0; i < fade; ++i)
            mix[mix.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
    double peak = 0.0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    // Scales the loudest sample to the normalize level, so voice gains matter only relative to
    // each other. A peak of 2 with normalize 0.8 gives a scale of 0.4 and a highest value of
    // 26214. A silent mix stays silent instead of dividing by zero.
    double scale = peak > 0.0 ? r.normalize / peak : 0.0;
    std::vector<std::int16_t> pcm(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp<long>(std::lround(mix[i] * scale * 32767.0), -32767, 32767));
    return pcm;
}

// Encodes mono samples in memory: set up the encoder, write the three headers, feed the samples in
// chunks, signal the end, then flush what is left.
std::vector<std::uint8_t> encodeOggVorbis(const std::vector<std::int16_t>& samples, int sampleRate,
                                          const std::string& name) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, kVorbisQuality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("Vorbis cannot encode mono at " + std::to_string(sampleRate) + " Hz");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number comes from the name and not from a clock or random source, so encoding
    // stays repeatable. The mask keeps it non-negative as an int.
    ogg_stream_init(&stream, static_cast<int>(hashName(name) & 0x7fffffff));

    std::vector<std::uint8_t> out;
    ogg_page page;
    // A page only points into memory held by the stream, so its bytes are copied out before the
    // next libogg call on that stream.
    auto write = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    // Vorbis requires the headers in this order: identification, comments, codebooks.
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    // The headers end on a page of their own, as Vorbis streams must.
    while (ogg_stream_flush(&stream, &page) != 0) write(page);

    // Moves everything the encoder has ready into the output: blocks become packets, and packets
    // become pages once enough have gathered. It has to run after every vorbis_analysis_wrote(),
    // including the final one with 0.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // The packet argument is null because the bitrate manager collects the block and hands
            // out its packets below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) write(page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) buffer[0][i] = static_cast<float>(samples[at + i]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0); // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) write(page);

    // Cleared in reverse order of set-up: the block uses the encoder state, and that state refers
    // to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace assetgen
