// TextRaster: turns strings into RGBA pictures with SDL2_ttf (DejaVu Sans by default) and keeps
// them cached by string and style, so a text that does not change is rasterised once and not
// again every frame. Shared by canvas texts and immediate-GUI labels. The size of a text is
// measured at once; its glyphs are rendered only when its picture's pixels are first needed (by
// a GPU upload), so layout and hit tests cost no rendering. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// How the lines of a multi-line text line up inside its box.
enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    int fontSize = 32; // pixels (em size); clamped to 1..kMaxFontSize
    bool bold = false;
    int outlineWidth = 0; // pixels around every glyph; 0 for none; clamped to 0..fontSize/4+1
    TextAlignment alignment = TextAlignment::Center;
    bool operator==(const TextStyle&) const = default;
};

// A rasterised text. Glyphs are white with their coverage in alpha, so a draw tints them with
// any colour. `outline`, when present, holds the glyphs thickened by the outline width, to be
// drawn under `fill`; it is `outlinePad` pixels larger than `fill` on every side. Lines are
// separated by '\n'; `lineCount` of them are in the box.
struct RasterText {
    std::shared_ptr<Texture> fill;    // nullptr for an empty string or a missing font
    std::shared_ptr<Texture> outline; // nullptr without outline
    int width = 0, height = 0;        // the fill box in pixels
    int outlinePad = 0;
    int lineCount = 0;
};

namespace TextRaster {

constexpr int kMaxFontSize = 512;
// Largest picture side; a text that would be larger is cut off (with a warning).
constexpr int kMaxSide = 4096;

// The cached picture of `text` in `style`, rasterised now when it is not cached. Never null.
// Invalid UTF-8 is drawn as SDL2_ttf draws it (replacement glyphs); it is never an error.
std::shared_ptr<const RasterText> get(const std::string& text, const TextStyle& style);

// Called once per frame (by the UI system): entries not asked for during the last
// kKeepFrames frames, and held by nothing else (a Text keeps the picture it shows), are
// forgotten.
constexpr int kKeepFrames = 120;
void endFrame();

// Rasterisations done since start or the last reset (a test counts them).
int rasterizations();
int cachedCount();
// Fonts open now, one per (boldness, size, outline) in recent use; a handful at most.
int openFontCount();

// The font files (defaults: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf and
// DejaVuSans-Bold.ttf). A file that cannot be opened is logged once; its texts draw nothing.
void setFontFiles(std::filesystem::path regular, std::filesystem::path bold);

// Forgets every cached picture and open font and zeroes the counter; the font files stay.
void reset();

// Changes whenever the cached pictures are forgotten (reset, setFontFiles): a picture kept from
// an earlier generation is out of date.
long long generation();

} // namespace TextRaster

} // namespace engine
