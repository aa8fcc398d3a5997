// Replay files: a line-based text format, written and read strictly.
#include "app/Replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include <openssl/evp.h>

#include "engine/core/Files.h"

namespace gd {

namespace {

using engine::InputEvent;
using engine::InputSource;
using engine::KeyCode;
using engine::PointerPhase;

// Turns a recorded run into text and back, and fingerprints the content it was played on. Writing
// and parsing mirror each other: fixed header lines in one order, then one line for each input
// event, then an "end" line with the frame count. The parser pulls lines one at a time, checks
// each field before storing it, and stops at the first fault with an error naming the line. The
// file functions wrap these two with disk access and put the path in the error. The digest is
// computed separately, in the same 64-digit lowercase form that the parser demands of the
// "content" line.
constexpr std::string_view kMagic = "gobbledorf-replay";
constexpr std::size_t kMaxTextField = 256;
// The largest 32-bit signed value: "end 2147483648" would fit the 64-bit field but is refused.
constexpr std::int64_t kMaxFrames = 2147483647;

// These letters are part of the file format and must stay the inverse of sourceFromLetter, or
// existing files change meaning. The return after the switch covers a value outside the
// enumerators.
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

char phaseLetter(PointerPhase p) { return p == PointerPhase::Down ? 'd' : p == PointerPhase::Up ? 'u' : 'm'; }

std::optional<PointerPhase> phaseFromLetter(std::string_view s) {
    if (s == "d") return PointerPhase::Down;
    if (s == "m") return PointerPhase::Move;
    if (s == "u") return PointerPhase::Up;
    return std::nullopt;
}

// Without a precision, to_chars gives the shortest text that from_chars reads back to the same
// float, so 0.1f becomes "0.1" and still returns the same bits.
std::string floatText(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// Splits at runs of spaces, so extra spaces do not matter here. The views point into the caller's
// text. Collecting stops at 16 words, which bounds the work on a long line and cannot hide surplus
// words, since the longest valid line has 6 and callers compare the exact count.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < 16) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Accepts a field only if the whole of it is the number: from_chars skips no leading space and
// reports overflow, and the end pointer check refuses "12x". A minus sign fails for unsigned types
// such as the seed.
template <class T>
bool number(std::string_view s, T& out) {
    if (s.empty() || s.size() > 32) return false;
    if constexpr (std::is_floating_point_v<T>) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
        // from_chars also reads "inf" and "nan", hence the finite check.
        return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

// Refuses control characters, but lets the bytes of UTF-8 text through: the cast keeps values from
// 0x80 up from turning negative where char is signed.
bool printable(std::string_view s) {
    return !s.empty() && s.size() <= kMaxTextField &&
           std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; });
}

bool isHexDigest(std::string_view s) {
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Splits into lines; the text must end with a newline (a missing one means a cut-off file).
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    // Returns false both at the clean end and on a last line without a newline; cutOff() tells the
    // two apart. The line handed out is a view into the text, without its newline.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t nl = text_.find('\n', pos_);
        if (nl == std::string_view::npos) {
            cutOff_ = true;
            return false;
        }
        line = text_.substr(pos_, nl - pos_);
        pos_ = nl + 1;
        // Counts only whole lines, so after a cut-off the number is that of the last complete one.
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

// Writes the values unchecked. The header order must match parseReplay, which expects each key in
// its turn, and a change of layout needs a new kFormatVersion.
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
    for (const InputEvent& e : r.events) {
        switch (e.kind) {
        case InputEvent::Kind::Pointer:
            o << "p " << e.frame << ' ' << sourceLetter(e.source) << ' ' << phaseLetter(e.phase) << ' '
              << floatText(e.position.x) << ' ' << floatText(e.position.y) << '\n';
            break;
        case InputEvent::Kind::Key:
            // The key is stored as the enumerator's number, so renumbering KeyCode would make
            // existing files press other keys.
            o << "k " << e.frame << ' ' << sourceLetter(e.source) << ' ' << static_cast<int>(e.key) << ' '
              << (e.keyDown ? 1 : 0) << '\n';
            break;
        case InputEvent::Kind::PointerCancel: o << "c " << e.frame << ' ' << sourceLetter(e.source) << '\n'; break;
        }
    }
    // The closing line lets the parser tell a complete file from one that lost its tail at a line
    // break.
    o << "end " << r.frames << '\n';
    return o.str();
}

ReplayRead parseReplay(std::string_view bytes) {
    ReplayRead out;
    if (bytes.size() > kMaxReplayBytes) {
        out.error = "the file is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB";
        return out;
    }
    Lines lines(bytes);
    std::string_view line;
    // A cut-off takes precedence over the caller's message, because the missing newline is then
    // the real cause. The result is cleared of any replay, so an error never comes with one.
    auto fail = [&](const std::string& what) {
        out.error = lines.cutOff() ? "the file is cut off after line " + std::to_string(lines.number())
                                   : "line " + std::to_string(lines.number()) + ": " + what;
        out.replay.reset();
        return out;
    };
    // One header line: "<key> <value...>", the value being the rest of the line.
    auto header = [&](std::string_view key, std::string_view& value) -> bool {
        if (!lines.next(line)) return false;
        // The length test comes first so that the character after the key exists. For "seed 42"
        // the key takes 4 characters, the space 1, and the value is "42"; "seed " yields an empty
        // value, which the field checks refuse.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
        value = line.substr(key.size() + 1);
        return true;
    };

    Replay r;
    std::string_view v;
    if (!lines.next(line)) return fail(lines.cutOff() ? "" : "the file is empty");
    {
        auto w = words(line);
        int version = 0;
        if (w.size() != 2 || w[0] != kMagic || !number(w[1], version))
            return fail("not a replay file (expected \"gobbledorf-replay <version>\")");
        // Checked before any other header, so a file of another format version is reported as such
        // and not as a malformed line.
        if (version != Replay::kFormatVersion)
            return fail("format version " + std::string(w[1]) + " is not " + std::to_string(Replay::kFormatVersion));
    }
    if (!header("program", v) || !printable(v)) return fail("expected \"program <version>\"");
    r.program = v;
    if (!header("content", v) || !isHexDigest(v)) return fail("expected \"content <64 hex digits>\"");
    r.contentDigest = v;
    if (!header("seed", v) || !number(v, r.seed)) return fail("expected \"seed <whole number>\"");
    // Zero is refused and one second is allowed: "step 0" fails, "step 1" passes.
    if (!header("step", v) || !number(v, r.step) || !(r.step > 0.0f && r.step <= 1.0f))
        return fail("expected \"step <seconds above 0, at most 1>\"");
    {
        if (!header("size", v)) return fail("expected \"size <width> <height>\"");
        auto w = words(v);
        if (w.size() != 2 || !number(w[0], r.width) || !number(w[1], r.height) || r.width < 16 || r.height < 16 ||
            r.width > 16384 || r.height > 16384)
            return fail("expected \"size <width> <height>\", each 16 to 16384");
    }
    if (!header("scene", v) || !printable(v)) return fail("expected \"scene <name>\"");
    r.firstScene = v;
    if (!header("clock", v) || !number(v, r.clockStartMs)) return fail("expected \"clock <milliseconds>\"");
    if (!header("autoplay", v) || (v != "0" && v != "1")) return fail("expected \"autoplay 0\" or \"autoplay 1\"");
    r.autoplay = v == "1";

    // Frames of events start at 1, so 0 lets the first event pass whatever its frame.
    int lastFrame = 0;
    for (;;) {
        if (!lines.next(line)) return fail("the file ends before its \"end <frames>\" line");
        auto w = words(line);
        if (w.empty()) return fail("empty line");
        if (w[0] == "end") {
            if (w.size() != 2 || !number(w[1], r.frames) || r.frames < 0 || r.frames > kMaxFrames)
                return fail("expected \"end <frames>\"");
            // An event on the last frame is fine: after an event at frame 10, "end 10" passes and
            // "end 9" fails.
            if (r.frames < lastFrame) return fail("the run ends before its last event");
            break;
        }
        InputEvent e;
        // Checks the word count before touching any word, so the conditions after it in each
        // branch can index freely.
        auto frameAndSource = [&](std::size_t count) -> bool {
            if (w.size() != count || !number(w[1], e.frame) || e.frame < 1) return false;
            auto s = sourceFromLetter(w[2]);
            if (!s) return false;
            e.source = *s;
            return true;
        };
        if (w[0] == "p") {
            e.kind = InputEvent::Kind::Pointer;
            // This runs ahead of frameAndSource, so it needs its own count test before reading the
            // fourth word.
            auto phase = w.size() == 6 ? phaseFromLetter(w[3]) : std::nullopt;
            if (!frameAndSource(6) || !phase || !number(w[4], e.position.x) || !number(w[5], e.position.y))
                return fail("expected \"p <frame> <source> <d|m|u> <x> <y>\"");
            e.phase = *phase;
        } else if (w[0] == "k") {
            e.kind = InputEvent::Kind::Key;
            int key = 0;
            // Both bounds are exclusive, which keeps the cast below within the enum's real keys.
            if (!frameAndSource(5) || !number(w[3], key) || key <= static_cast<int>(KeyCode::None) ||
                key >= static_cast<int>(KeyCode::Count) || (w[4] != "0" && w[4] != "1"))
                return fail("expected \"k <frame> <source> <key 1.." +
                            std::to_string(static_cast<int>(KeyCode::Count) - 1) + "> <0|1>\"");
            e.key = static_cast<KeyCode>(key);
            e.keyDown = w[4] == "1";
        } else if (w[0] == "c") {
            e.kind = InputEvent::Kind::PointerCancel;
            if (!frameAndSource(3)) return fail("expected \"c <frame> <source>\"");
        } else {
            // Only the first 40 characters are quoted, to keep the message short for a garbage
            // line.
            return fail("unknown line '" + std::string(line.substr(0, std::min<std::size_t>(line.size(), 40))) + "'");
        }
        // Several events may share a frame, so 5, 5, 7 passes while 5, 7, 6 fails.
        if (e.frame < lastFrame) return fail("events go back in time (frame " + std::to_string(e.frame) + ")");
        lastFrame = e.frame;
        r.events.push_back(e);
    }
    // The second test catches trailing bytes without a newline, for which next() also returns
    // false.
    if (lines.next(line) || lines.cutOff()) return fail("text after the \"end\" line");
    out.replay = std::move(r);
    return out;
}

ReplayRead readReplayFile(const std::filesystem::path& path) {
    ReplayRead out;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        out.error = engine::Files::utf8(path) + ": cannot read the replay file";
        return out;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxReplayBytes) {
        out.error = engine::Files::utf8(path) + ": not a replay: the file is larger than " +
                    std::to_string(kMaxReplayBytes >> 20) + " MiB";
        return out;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Keeps only what was read: if the file shrank since its size was taken, the parser sees the
    // shorter text and not padding of null bytes.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    out = parseReplay(bytes);
    if (!out.error.empty()) out.error = engine::Files::utf8(path) + ": not a valid replay: " + out.error;
    return out;
}

std::string writeReplayFile(const std::filesystem::path& path, const Replay& r) {
    if (std::string why = engine::Files::writeWhole(path, writeReplay(r)); !why.empty())
        return "cannot write the replay file " + why;
    return "";
}

std::string contentDigest(const std::filesystem::path& contentRoot, const nlohmann::json& settings) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(contentRoot, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), contentRoot));
    // Directory iteration has no specified order, so without the sort equal content could hash
    // differently.
    std::sort(files.begin(), files.end());

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    // The parts "ab", "c" go in as "2:ab1:c", and "a", "bc" as "1:a2:bc".
    auto feed = [ctx](std::string_view s) {
        // The length first, so that no two different sequences of parts hash alike.
        std::string n = std::to_string(s.size()) + ":";
        EVP_DigestUpdate(ctx, n.data(), n.size());
        EVP_DigestUpdate(ctx, s.data(), s.size());
    };
    for (const auto& rel : files) {
        std::ifstream in(contentRoot / rel, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The generic form uses forward slashes on every platform, so the separator does not alter
        // the digest.
        feed(rel.generic_string());
        feed(bytes.str());
    }
    // Fed last, after all files. The JSON object keeps its keys sorted, so the order in which
    // settings were set has no effect.
    feed(settings.dump());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0xa7 becomes "a7", and the 32 bytes of SHA-256 become 64
        // digits.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

} // namespace gd
