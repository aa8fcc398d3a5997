// Text rasterising with SDL2_ttf and the cache of rasterised strings. SDL2_ttf stays private to
// this file: no header of the module includes it.
#include "engine/ui/TextRaster.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr std::size_t kMaxOpenFonts = 16;

struct FontKey {
    bool bold;
    int size;
    int outline;
    bool operator<(const FontKey& o) const {
        return std::tie(bold, size, outline) < std::tie(o.bold, o.size, o.outline);
    }
};

struct Entry {
    std::shared_ptr<const RasterText> raster;
    long long lastUsed = 0;
};

struct State {
    std::filesystem::path regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    bool ttfReady = false;
    bool ttfFailed = false;
    std::map<FontKey, TTF_Font*> fonts;
    std::map<FontKey, long long> fontUsed; // the frame each open font was last asked for
    std::set<std::string> reportedFiles;   // files whose open failure was logged
    // Each font file, read once: fonts of every size open from these bytes, so neither opening
    // a size nor drawing a glyph touches the disk. Empty when unread or unreadable.
    std::map<std::string, std::vector<char>> fileBytes;
    long long generation = 0; // bumped when cached pictures are forgotten
    std::unordered_map<std::string, Entry> cache;
    long long frame = 0;
    int rasterizations = 0;

    ~State() { closeFonts(); }
    void closeFonts() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        fonts.clear();
        fontUsed.clear();
        fileBytes.clear();
    }
};

State& state() {
    static State s;
    return s;
}

bool ensureTtf() {
    State& s = state();
    if (s.ttfReady) return true;
    if (s.ttfFailed) return false;
    if (TTF_Init() != 0) {
        s.ttfFailed = true;
        Log::error(std::string("text: SDL2_ttf cannot start: ") + TTF_GetError());
        return false;
    }
    s.ttfReady = true;
    return true;
}

// The font for a style, opened on first use; nullptr (logged once per file) when it cannot be.
TTF_Font* font(bool bold, int size, int outline) {
    if (!ensureTtf()) return nullptr;
    State& s = state();
    FontKey key{bold, size, outline};
    s.fontUsed[key] = s.frame;
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    // A text whose size is animated asks for a new size every frame: keep the open fonts few,
    // closing the one asked for longest ago (a font is only used within the call that got it).
    if (s.fonts.size() >= kMaxOpenFonts) {
        auto oldest = s.fonts.begin();
        for (auto f = s.fonts.begin(); f != s.fonts.end(); ++f)
            if (s.fontUsed[f->first] < s.fontUsed[oldest->first]) oldest = f;
        if (oldest->second) TTF_CloseFont(oldest->second);
        s.fontUsed.erase(oldest->first);
        s.fonts.erase(oldest);
    }
    const std::string file = (bold ? s.bold : s.regular).string();
    auto bytes = s.fileBytes.find(file);
    if (bytes == s.fileBytes.end()) {
        std::vector<char> data;
        std::ifstream in(file, std::ios::binary);
        if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes = s.fileBytes.emplace(file, std::move(data)).first;
    }
    TTF_Font* f = nullptr;
    if (bytes->second.empty()) {
        if (s.reportedFiles.insert(file).second)
            Log::error("text: cannot open the font " + file + ": the file cannot be read or is empty");
    } else if (SDL_RWops* rw = SDL_RWFromConstMem(bytes->second.data(), static_cast<int>(bytes->second.size()))) {
        f = TTF_OpenFontRW(rw, 1, size); // closes rw, also when it fails
        if (!f && s.reportedFiles.insert(file).second)
            Log::error("text: cannot open the font " + file + ": " + TTF_GetError());
    }
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    s.fonts[key] = f;
    return f;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Copies a rendered line's coverage into `rgba` (white, alpha = coverage) at (x, y), clipped.
void blitCoverage(SDL_Surface* line, std::vector<std::uint8_t>& rgba, int boxW, int boxH, int x, int y) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return;
    SDL_LockSurface(conv);
    const auto* src = static_cast<const std::uint8_t*>(conv->pixels);
    for (int row = 0; row < conv->h; ++row) {
        int dy = y + row;
        if (dy < 0 || dy >= boxH) continue;
        for (int col = 0; col < conv->w; ++col) {
            int dx = x + col;
            if (dx < 0 || dx >= boxW) continue;
            std::uint8_t a = src[row * conv->pitch + col * 4 + 3];
            std::uint8_t* d = &rgba[(static_cast<std::size_t>(dy) * boxW + dx) * 4];
            d[3] = std::max(d[3], a);
        }
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
}

// A white RGBA picture of boxW x boxH holding every line of `lines` in the font of (bold, size,
// outline); line i is at y = i * lineSkip, x from the alignment within innerW (widths measured
// without outline). The glyphs are rendered when the picture's pixels are first needed.
std::shared_ptr<Texture> renderLines(bool bold, int size, int outline, std::vector<std::string> lines,
                                     std::vector<int> widths, int boxW, int boxH, int lineSkip, TextAlignment align,
                                     int innerW) {
    return std::make_shared<Texture>(boxW, boxH, [=](std::string& why) {
        std::vector<std::uint8_t> rgba;
        TTF_Font* f = font(bold, size, outline);
        if (!f) {
            why = "text: the font is no longer available";
            return rgba;
        }
        rgba.assign(static_cast<std::size_t>(boxW) * boxH * 4, 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        const SDL_Color white{255, 255, 255, 255};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), white);
            if (!s) continue;
            int x = 0;
            if (align == TextAlignment::Center)
                x = (innerW - widths[i]) / 2;
            else if (align == TextAlignment::Right)
                x = innerW - widths[i];
            // An outlined line comes out pad pixels larger on every side; the outline picture
            // is pad larger too, so the line goes at the same offsets as in the fill picture.
            blitCoverage(s, rgba, boxW, boxH, x, static_cast<int>(i) * lineSkip);
            SDL_FreeSurface(s);
        }
        return rgba;
    });
}

std::shared_ptr<const RasterText> rasterize(const std::string& text, const TextStyle& style) {
    auto out = std::make_shared<RasterText>();
    std::vector<std::string> lines = splitLines(text);
    out->lineCount = static_cast<int>(lines.size());
    TTF_Font* f = font(style.bold, style.fontSize, 0);
    if (!f || text.empty()) return out;
    ++state().rasterizations;

    std::vector<int> widths(lines.size(), 0);
    int maxW = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int w = 0, h = 0;
        if (!lines[i].empty() && TTF_SizeUTF8(f, lines[i].c_str(), &w, &h) == 0) widths[i] = w;
        maxW = std::max(maxW, widths[i]);
    }
    const int lineSkip = TTF_FontLineSkip(f);
    int boxH = (static_cast<int>(lines.size()) - 1) * lineSkip + TTF_FontHeight(f);
    if (maxW <= 0 || boxH <= 0) return out;
    // Every GL and GLES 3 driver takes textures this large; a longer text is cut off.
    if (maxW > TextRaster::kMaxSide || boxH > TextRaster::kMaxSide) {
        Log::warning("text: \"" + text.substr(0, 40) + (text.size() > 40 ? "...\"" : "\"") + " at " +
                     std::to_string(style.fontSize) + " px is " + std::to_string(maxW) + "x" + std::to_string(boxH) +
                     " pixels; cut to " + std::to_string(TextRaster::kMaxSide));
        maxW = std::min(maxW, TextRaster::kMaxSide);
        boxH = std::min(boxH, TextRaster::kMaxSide);
    }
    out->width = maxW;
    out->height = boxH;
    out->fill = renderLines(style.bold, style.fontSize, 0, lines, widths, maxW, boxH, lineSkip, style.alignment, maxW);

    if (style.outlineWidth > 0) {
        if (font(style.bold, style.fontSize, style.outlineWidth)) {
            const int pad = style.outlineWidth;
            out->outlinePad = pad;
            out->outline = renderLines(style.bold, style.fontSize, pad, lines, widths, maxW + 2 * pad, boxH + 2 * pad,
                                       lineSkip, style.alignment, maxW);
        }
    }
    return out;
}

TextStyle clamped(TextStyle s) {
    s.fontSize = std::clamp(s.fontSize, 1, TextRaster::kMaxFontSize);
    s.outlineWidth = std::clamp(s.outlineWidth, 0, s.fontSize / 4 + 1);
    return s;
}

std::string cacheKey(const std::string& text, const TextStyle& s) {
    std::string k;
    k.reserve(text.size() + 24);
    k += std::to_string(s.fontSize);
    k += s.bold ? 'b' : 'r';
    k += std::to_string(s.outlineWidth);
    k += static_cast<char>('0' + static_cast<int>(s.alignment));
    k += '|';
    k += text;
    return k;
}

} // namespace

namespace TextRaster {

std::shared_ptr<const RasterText> get(const std::string& text, const TextStyle& requested) {
    State& s = state();
    TextStyle style = clamped(requested);
    std::string key = cacheKey(text, style);
    auto it = s.cache.find(key);
    if (it == s.cache.end()) it = s.cache.emplace(std::move(key), Entry{rasterize(text, style), 0}).first;
    it->second.lastUsed = s.frame;
    return it->second.raster;
}

void endFrame() {
    State& s = state();
    ++s.frame;
    // A picture some text still holds is in use even when nobody asked for it lately.
    std::erase_if(s.cache, [&](const auto& kv) {
        return s.frame - kv.second.lastUsed > kKeepFrames && kv.second.raster.use_count() == 1;
    });
}

int rasterizations() { return state().rasterizations; }
int cachedCount() { return static_cast<int>(state().cache.size()); }
int openFontCount() { return static_cast<int>(state().fonts.size()); }

void setFontFiles(std::filesystem::path regular, std::filesystem::path bold) {
    State& s = state();
    s.regular = std::move(regular);
    s.bold = std::move(bold);
    s.closeFonts();
    s.reportedFiles.clear();
    s.cache.clear();
    ++s.generation;
}

void reset() {
    State& s = state();
    s.closeFonts();
    s.reportedFiles.clear();
    s.cache.clear();
    s.frame = 0;
    s.rasterizations = 0;
    ++s.generation;
}

long long generation() { return state().generation; }

} // namespace TextRaster

} // namespace engine
