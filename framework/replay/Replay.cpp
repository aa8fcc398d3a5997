// Replay files: a line-based text format, written and read strictly.
#include "framework/replay/Replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "engine/core/Digest.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"

namespace gd {

namespace {

using engine::InputEvent;
using engine::InputSource;
using engine::KeyCode;
using engine::PointerPhase;

// First word of the file; parseReplay refuses a text whose first line does not start with it.
constexpr std::string_view kMagic = "gobbledorf-replay";
// In bytes, not characters; printable applies it to the program and scene values.
constexpr std::size_t kMaxTextField = 256;
constexpr int kMinSide = 16, kMaxSide = 16384;

// The inverse of sourceFromLetter: a letter changed in one must change in the other, and files
// already written keep the old one.
char sourceLetter(InputSource s) {
    switch (s) {
    case InputSource::Mouse: return 'm';
    case InputSource::Touch: return 't';
    case InputSource::Keyboard: return 'k';
    case InputSource::Window: return 'w';
    case InputSource::Injected: return 'i';
    }
    return 'i';
}

// The size test comes first because s[0] must exist; a longer word such as "mt" is refused rather
// than cut.
std::optional<InputSource> sourceFromLetter(std::string_view s) {
    if (s.size() != 1) return std::nullopt;
    switch (s[0]) {
    case 'm': return InputSource::Mouse;
    case 't': return InputSource::Touch;
    case 'k': return InputSource::Keyboard;
    case 'w': return InputSource::Window;
    case 'i': return InputSource::Injected;
    default: return std::nullopt;
    }
}

// Here 'm' means a move, while in the source column it means the mouse; the two are told apart by
// their place in the line.
char phaseLetter(PointerPhase p) { return p == PointerPhase::Down ? 'd' : p == PointerPhase::Up ? 'u' : 'm'; }

std::optional<PointerPhase> phaseFromLetter(std::string_view s) {
    if (s == "d") return PointerPhase::Down;
    if (s == "m") return PointerPhase::Move;
    if (s == "u") return PointerPhase::Up;
    return std::nullopt;
}

// to_chars without a precision writes the shortest text that reads back as the same float,
// whatever the locale. A finite step or position therefore survives writing and reading unchanged:
// 0.1f becomes "0.1".
std::string floatText(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// The words are views into `line`, so the text behind it must outlive them. Runs of spaces count
// as one separator. Splitting stops at 16 words, far above the longest form's 6, so an overlong
// line still fails its word count without a large list being built.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < 16) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        // Trailing spaces leave i == j at the end of the line; without this test they would add an
        // empty word.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Succeeds when the whole text is one number in range: "12x", "+5" and a value too large for T are
// refused. `out` may have changed even on failure ("12x" leaves 12), so callers must go by the
// result.
template <class T>
bool number(std::string_view s, T& out) {
    if (s.empty() || s.size() > 32) return false;
    if constexpr (std::is_floating_point_v<T>) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
        // from_chars also accepts "inf" and "nan", which isfinite turns away.
        return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

// Bytes from 0x80 up pass, so UTF-8 text is accepted. Control bytes are not, and that includes a
// carriage return.
bool printable(std::string_view s) {
    return !s.empty() && s.size() <= kMaxTextField &&
           std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; });
}

// Capital letters are refused, so that a digest or identifier has one spelling and can be compared
// as text.
bool isLowerHex(std::string_view s, std::size_t n) {
    return s.size() == n &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool validSide(int v) { return v >= kMinSide && v <= kMaxSide; }

// Splits into lines; the text must end with a newline (a missing one means a cut-off file).
class Lines {
public:
    // Keeps a view, not a copy: the text must outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : text_(text) {}
    // False means either the end of the text or a last piece without a newline; cutOff() tells
    // which. The line number then stays at the last complete line, which is what the error
    // messages quote.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t nl = text_.find('\n', pos_);
        if (nl == std::string_view::npos) {
            cutOff_ = true;
            return false;
        }
        line = text_.substr(pos_, nl - pos_);
        pos_ = nl + 1;
        ++number_;
        return true;
    }
    bool cutOff() const { return cutOff_; }
    long long number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    long long number_ = 0;
    bool cutOff_ = false;
};

} // namespace

// Writes the lines in the order parseReplay demands, always in the current format version whatever
// r.version says. Nothing is checked here: the prefs must already be in the key list's order, and
// events and resizes sorted by frame, or the result will not read back.
std::string writeReplay(const Replay& r) {
    std::ostringstream o;
    o << kMagic << ' ' << Replay::kFormatVersion << '\n';
    o << "program " << r.program << '\n';
    o << "content " << r.contentDigest << '\n';
    o << "seed " << r.seed << '\n';
    o << "step " << floatText(r.step) << '\n';
    o << "size " << r.width << ' ' << r.height << '\n';
    o << "scene " << r.firstScene << '\n';
    o << "clock " << r.clockStartMs << '\n';
    o << "autoplay " << (r.autoplay ? 1 : 0) << '\n';
    // The optional lines are left out when empty, because the reader refuses "player", "run" or
    // "challenge" without a value.
    if (!r.player.empty()) o << "player " << r.player << '\n';
    if (!r.run.empty()) o << "run " << r.run << '\n';
    if (!r.challenge.empty()) o << "challenge " << r.challenge << '\n';
    for (const ReplayPref& p : r.prefs) o << "pref " << p.key << ' ' << p.value << '\n';
    // A resize applies at the start of its frame, before that frame's input.
    std::size_t nextResize = 0;
    // Merges the two lists by frame, with nextResize making sure a resize is written once. Resizes
    // at frames 5 and 9 with events at 5, 7 and 12 come out as s 5, the event at 5, the event at
    // 7, s 9, the event at 12.
    auto resizesUpTo = [&](long long frame) {
        for (; nextResize < r.resizes.size() && r.resizes[nextResize].frame <= frame; ++nextResize) {
            const ScreenResize& s = r.resizes[nextResize];
            o << "s " << s.frame << ' ' << s.width << ' ' << s.height << '\n';
        }
    };
    for (const InputEvent& e : r.events) {
        resizesUpTo(e.frame);
        switch (e.kind) {
        case InputEvent::Kind::Pointer:
            o << "p " << e.frame << ' ' << sourceLetter(e.source) << ' ' << phaseLetter(e.phase) << ' '
              << floatText(e.position.x) << ' ' << floatText(e.position.y) << '\n';
            break;
        case InputEvent::Kind::Key:
            // The key is stored as its enum number, so renumbering KeyCode would change what
            // existing files mean.
            o << "k " << e.frame << ' ' << sourceLetter(e.source) << ' ' << static_cast<int>(e.key) << ' '
              << (e.keyDown ? 1 : 0) << '\n';
            break;
        case InputEvent::Kind::PointerCancel: o << "c " << e.frame << ' ' << sourceLetter(e.source) << '\n'; break;
        }
    }
    // Writes the resizes that follow the last event. One past r.frames is left out; the reader
    // would refuse an "end" that comes before it.
    resizesUpTo(r.frames);
    o << "end " << r.frames << '\n';
    return o.str();
}

// Reads the fixed header lines in order, then loops over the optional header lines, events and
// resizes until "end". The first mismatch stops the read through `fail`, and the replay is handed
// over after the last check, so the caller gets either a full replay or an error, not a partial
// one.
ReplayRead parseReplay(std::string_view bytes, std::int64_t maxFrames) {
    ReplayRead out;
    if (bytes.size() > kMaxReplayBytes) {
        out.error = "the file is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB";
        return out;
    }
    // A caller can lower the limit but not raise it past kMaxReplayFrames. A negative value
    // becomes 0, which admits just a run of 0 frames without events.
    maxFrames = std::clamp<std::int64_t>(maxFrames, 0, kMaxReplayFrames);
    Lines lines(bytes);
    std::string_view line;
    // When the text ended without a newline, that is reported in place of `what`: the expected
    // line was not wrong, it was incomplete.
    auto fail = [&](const std::string& what) {
        out.error = lines.cutOff() ? "the file is cut off after line " + std::to_string(lines.number())
                                   : "line " + std::to_string(lines.number()) + ": " + what;
        out.replay.reset();
        return out;
    };
    // One header line: "<key> <value...>", the value being the rest of the line.
    auto header = [&](std::string_view key, std::string_view& value) -> bool {
        if (!lines.next(line)) return false;
        // The length test guards the access to line[key.size()]. The space after the key is
        // required, so "seeds 5" does not pass as "seed".
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
        // The value keeps its inner spaces, so "program 1.2 beta" gives "1.2 beta". It may also be
        // empty, which the callers' checks refuse.
        value = line.substr(key.size() + 1);
        return true;
    };

    Replay r;
    std::string_view v;
    // The empty message is fine for a cut-off file, as `fail` then supplies its own text.
    if (!lines.next(line)) return fail(lines.cutOff() ? "" : "the file is empty");
    {
        auto w = words(line);
        // The carriage return of a file with Windows line ends stays in w[1] and makes number
        // fail, so such a file is refused at its first line.
        if (w.size() != 2 || w[0] != kMagic || !number(w[1], r.version))
            return fail("not a replay file (expected \"gobbledorf-replay <version>\")");
        if (r.version != 1 && r.version != Replay::kFormatVersion)
            return fail("format version " + std::string(w[1]) + " is not 1 or " +
                        std::to_string(Replay::kFormatVersion));
    }
    if (!header("program", v) || !printable(v)) return fail("expected \"program <version>\"");
    r.program = v;
    if (!header("content", v) || !isLowerHex(v, 64)) return fail("expected \"content <64 hex digits>\"");
    r.contentDigest = v;
    if (!header("seed", v) || !number(v, r.seed)) return fail("expected \"seed <whole number>\"");
    if (!header("step", v) || !number(v, r.step) || !(r.step >= kMinStep && r.step <= 1.0f))
        return fail("expected \"step <seconds from 0.0001 to 1>\"");
    {
        if (!header("size", v)) return fail("expected \"size <width> <height>\"");
        auto w = words(v);
        if (w.size() != 2 || !number(w[0], r.width) || !number(w[1], r.height) || !validSide(r.width) ||
            !validSide(r.height))
            return fail("expected \"size <width> <height>\", each 16 to 16384");
    }
    if (!header("scene", v) || !printable(v)) return fail("expected \"scene <name>\"");
    r.firstScene = v;
    if (!header("clock", v) || !number(v, r.clockStartMs) || r.clockStartMs < 0 || r.clockStartMs > kMaxClockMs)
        return fail("expected \"clock <milliseconds from 0 to " + std::to_string(kMaxClockMs) + ">\"");
    if (!header("autoplay", v) || (v != "0" && v != "1")) return fail("expected \"autoplay 0\" or \"autoplay 1\"");
    r.autoplay = v == "1";

    // Format 2's optional header lines, each in its place: player, run, challenge, then one pref
    // line per key in the list's order. `stage` is the next one that may come.
    enum Stage { Player, Run, Challenge, Prefs, Events };
    // A version 1 file starts at Events, past the optional stages, so the order check below
    // refuses any optional header line in it.
    int stage = r.version >= 2 ? Player : Events;
    std::size_t nextPref = 0;
    int lastFrame = 0;
    for (;;) {
        if (!lines.next(line)) return fail("the file ends before its \"end <frames>\" line");
        auto w = words(line);
        if (w.empty()) return fail("empty line");
        if (w[0] == "player" || w[0] == "run" || w[0] == "challenge" || w[0] == "pref") {
            const int at = w[0] == "player" ? Player : w[0] == "run" ? Run : w[0] == "challenge" ? Challenge : Prefs;
            // Stages may be skipped but not revisited. After "run" the stage is Challenge:
            // "challenge" or "pref" may follow, while "player" or a second "run" is refused.
            if (stage > at)
                return fail(r.version < 2 ? "unknown line '" + std::string(w[0]) + "' in a version 1 file"
                                          : "\"" + std::string(w[0]) + "\" is out of place");
            if (at == Player) {
                if (w.size() != 2 || !isLowerHex(w[1], 16)) return fail("expected \"player <16 hex digits>\"");
                r.player = w[1];
            } else if (at == Run) {
                if (w.size() != 2 || !isLowerHex(w[1], 16)) return fail("expected \"run <16 hex digits>\"");
                r.run = w[1];
            } else if (at == Challenge) {
                if (w.size() != 2 || !isDay(w[1])) return fail("expected \"challenge <YYYY-MM-DD>\"");
                r.challenge = w[1];
            } else {
                std::int32_t value = 0;
                // The search starts after the last key accepted, so a repeated or earlier key is
                // not found and k runs to the list's end. Keys may be left out.
                std::size_t k = nextPref;
                while (k < kReplayPrefKeys.size() && (w.size() < 2 || w[1] != kReplayPrefKeys[k].key)) ++k;
                // The test of k against the list's size must come before kReplayPrefKeys[k] is
                // read for its range.
                if (w.size() != 3 || k == kReplayPrefKeys.size() || !number(w[2], value) ||
                    value < kReplayPrefKeys[k].min || value > kReplayPrefKeys[k].max) {
                    std::string keys;
                    for (const ReplayPrefKey& p : kReplayPrefKeys)
                        keys += std::string(keys.empty() ? "" : ", ") + p.key + " " + std::to_string(p.min) + " to " +
                                std::to_string(p.max);
                    return fail("expected \"pref <key> <value>\", once per key in this order: " + keys);
                }
                r.prefs.push_back({kReplayPrefKeys[k].key, value});
                nextPref = k + 1;
            }
            // Prefs stays open because several pref lines may follow each other; the other stages
            // close after one line.
            stage = at == Prefs ? Prefs : at + 1;
            continue;
        }
        // The first line that is not an optional header line closes the header: a "pref" after an
        // event is out of place.
        stage = Events;
        if (w[0] == "end") {
            if (w.size() != 2 || !number(w[1], r.frames) || r.frames < 0) return fail("expected \"end <frames>\"");
            if (r.frames > maxFrames)
                return fail("the run lasts " + std::string(w[1]) + " frames, more than the limit of " +
                            std::to_string(maxFrames));
            // Equal is allowed: a run of 100 frames may have its last event in frame 100.
            if (r.frames < lastFrame) return fail("the run ends before its last event");
            break;
        }
        int frame = 0;
        if (w.size() < 2 || !number(w[1], frame) || frame < 1 || frame > maxFrames) {
            // Both a strange first word and a bad frame end up here; the word is checked so that
            // the message names the real problem.
            if (w[0] != "p" && w[0] != "k" && w[0] != "c" && w[0] != "s")
                return fail("unknown line '" + std::string(line.substr(0, std::min<std::size_t>(line.size(), 40))) +
                            "'");
            return fail("expected a frame from 1 to " + std::to_string(maxFrames) + " after \"" + std::string(w[0]) +
                        "\"");
        }
        // Several events may share a frame. Resizes count too, as both kinds update lastFrame.
        if (frame < lastFrame) return fail("events go back in time (frame " + std::to_string(frame) + ")");
        // In a version 1 file an "s" line passes by this branch and ends as an unknown line below.
        if (w[0] == "s" && r.version >= 2) {
            ScreenResize s;
            s.frame = frame;
            if (w.size() != 4 || !number(w[2], s.width) || !number(w[3], s.height) || !validSide(s.width) ||
                !validSide(s.height))
                return fail("expected \"s <frame> <width> <height>\", each side 16 to 16384");
            // Resizes go to their own list, so their place among the input lines of the same frame
            // is not kept; writeReplay puts them first.
            r.resizes.push_back(s);
            lastFrame = frame;
            continue;
        }
        InputEvent e;
        e.frame = frame;
        // Checks the word count before reading w[2]. It has to be the first test in a condition
        // that goes on to read later words, as the || then stops before a word that is not there.
        auto source = [&](std::size_t count) -> bool {
            if (w.size() != count) return false;
            auto s = sourceFromLetter(w[2]);
            if (!s) return false;
            e.source = *s;
            return true;
        };
        // The bounds are inclusive and apply on both sides of 0, so a pointer may lie outside the
        // window.
        auto position = [](std::string_view text, float& coordinate) {
            return number(text, coordinate) && coordinate >= -kMaxPosition && coordinate <= kMaxPosition;
        };
        if (w[0] == "p") {
            e.kind = InputEvent::Kind::Pointer;
            // The phase is read before source(6) has run, hence its own size check.
            auto phase = w.size() == 6 ? phaseFromLetter(w[3]) : std::nullopt;
            if (!source(6) || !phase || !position(w[4], e.position.x) || !position(w[5], e.position.y))
                return fail("expected \"p <frame> <source> <d|m|u> <x> <y>\", x and y within " +
                            std::to_string(static_cast<int>(kMaxPosition)) + " pixels of 0");
            e.phase = *phase;
        } else if (w[0] == "k") {
            e.kind = InputEvent::Kind::Key;
            int key = 0;
            // None and Count are both excluded, so the cast below yields a number strictly between
            // them.
            if (!source(5) || !number(w[3], key) || key <= static_cast<int>(KeyCode::None) ||
                key >= static_cast<int>(KeyCode::Count) || (w[4] != "0" && w[4] != "1"))
                return fail("expected \"k <frame> <source> <key 1.." +
                            std::to_string(static_cast<int>(KeyCode::Count) - 1) + "> <0|1>\"");
            e.key = static_cast<KeyCode>(key);
            e.keyDown = w[4] == "1";
        } else if (w[0] == "c") {
            e.kind = InputEvent::Kind::PointerCancel;
            if (!source(3)) return fail("expected \"c <frame> <source>\"");
        } else {
            return fail("unknown line '" + std::string(line.substr(0, std::min<std::size_t>(line.size(), 40))) + "'");
        }
        lastFrame = frame;
        r.events.push_back(e);
    }
    // Even an empty line after "end" is refused. A last piece without a newline makes next return
    // false, so cutOff is asked as well.
    if (lines.next(line) || lines.cutOff()) return fail("text after the \"end\" line");
    out.replay = std::move(r);
    return out;
}

// Adds the path to the messages and leaves the format to parseReplay. The same size limit is given
// to the file read, so an oversized file is reported before any parsing.
ReplayRead readReplayFile(const std::filesystem::path& path, std::int64_t maxFrames) {
    ReplayRead out;
    const std::string shown = engine::Json::briefPath(path.string()); // for messages
    engine::Files::ReadResult read = engine::Files::readRegular(path, kMaxReplayBytes);
    if (!read.bytes) {
        switch (read.error) {
        case engine::Files::ReadError::NotRegular: out.error = shown + ": not a replay: not a regular file"; break;
        case engine::Files::ReadError::TooLarge:
            out.error =
                shown + ": not a replay: the file is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB";
            break;
        default: out.error = shown + ": cannot read the replay file"; break;
        }
        return out;
    }
    out = parseReplay(*read.bytes, maxFrames);
    if (!out.error.empty()) out.error = shown + ": not a valid replay: " + out.error;
    return out;
}

// Returns "" on success, else a message that starts with the path.
std::string writeReplayFile(const std::filesystem::path& path, const Replay& r) {
    std::string err = engine::Files::writeReplacing(path, writeReplay(r));
    return err.empty() ? "" : engine::Json::briefPath(path.string()) + ": cannot write the replay file: " + err;
}

bool isDay(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    int y = 0, m = 0, d = 0;
    // number alone would take a minus sign, as in the month of "2024--1-05"; a day must be digits
    // in its fixed places.
    auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(s.substr(0, 4)) || !digits(s.substr(5, 2)) || !digits(s.substr(8, 2)) || !number(s.substr(0, 4), y) ||
        !number(s.substr(5, 2), m) || !number(s.substr(8, 2), d))
        return false;
    if (y < 2000 || y > 2199 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: "2000-02-29" is a day, "2100-02-29"
    // is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The permitted characters include no dot or slash, so the name can only mean a file directly in
// the "scenes" folder. A file system error counts as "no such scene", since the error_code form
// does not throw.
bool isContentScene(const std::filesystem::path& contentRoot, std::string_view name) {
    if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        }))
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(contentRoot / "scenes" / (std::string(name) + ".json"), ec);
}

// Case-sensitive: "serverBaseUrl" matches by its ending. contentDigest leaves such keys out, so
// pointing the game at another server does not change the digest.
bool isNetworkSetting(std::string_view key) {
    auto endsWith = [key](std::string_view tail) {
        return key.size() >= tail.size() && key.substr(key.size() - tail.size()) == tail;
    };
    return endsWith("Url") || key.substr(0, 4) == "http";
}

// Hashes each regular file's relative path and bytes, then the settings without the network ones.
// Renaming, adding, removing or editing a file changes the result; moving the whole content folder
// does not.
std::string contentDigest(const std::filesystem::path& contentRoot, const nlohmann::json& settings) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(contentRoot, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), contentRoot));
    // Directory iteration has no fixed order, so without sorting the same content could give
    // different digests.
    std::sort(files.begin(), files.end());

    engine::Sha256 hash;
    // The parts "ab", "c" are hashed as "2:ab1:c" and "a", "bc" as "1:a2:bc"; joined bare, both
    // would be "abc".
    auto feed = [&hash](std::string_view s) {
        // The length first, so that no two different sequences of parts hash alike.
        hash.update(std::to_string(s.size()) + ":");
        hash.update(s);
    };
    for (const auto& rel : files) {
        engine::Files::ReadResult file = engine::Files::readRegular(contentRoot / rel, kMaxReplayBytes);
        // The generic form uses '/' on every platform, so the digest does not depend on the path
        // separator.
        feed(rel.generic_string());
        feed(file.bytes ? *file.bytes : std::string("unreadable"));
    }
    // Settings that are not an object are hashed as they are. In an object the order of members
    // does not matter, since nlohmann::json keeps its keys sorted and dump writes them that way.
    nlohmann::json played = settings.is_object() ? nlohmann::json::object() : settings;
    if (settings.is_object())
        for (auto it = settings.begin(); it != settings.end(); ++it)
            if (!isNetworkSetting(it.key())) played[it.key()] = it.value();
    feed(played.dump());
    return hash.hexDigest();
}

} // namespace gd
