// Built-in vector pictures for the texture recipes: icon glyphs (play, pause, home, ...) and a
// rounded stroke font for short texts such as "+100", "x2" or the title, so no font file is needed.
#pragma once

#include "Shapes.h"

#include <string>
#include <vector>

namespace assetgen {

// The glyph of that name fitted in a size x size box around center, or null for an unknown name.
ShapePtr makeGlyph(const std::string& name, Vec2 center, float size);
const std::vector<std::string>& glyphNames();

struct TextStyle {
    float height = 32.0f; // cap height in pixels
    float stroke = 6.0f;  // stroke width in pixels
    float spacing = 0.0f; // extra pixels between letters
    float italic = 0.0f;  // slant in degrees
};

// The text centred on center. Letters are upper case ('a'-'z' draw as capitals except 'x', a
// small multiplication cross); digits, space and + - x _ . ! ? / : are known too.
// Returns null and sets badChar for a character the font lacks.
ShapePtr makeText(const std::string& text, Vec2 center, const TextStyle& style, char* badChar);
// Width in pixels of the text as makeText lays it out (stroke included).
float textWidth(const std::string& text, const TextStyle& style);

} // namespace assetgen
