// Icon glyphs built from distance primitives in a unit box, and the stroke font.
#include "Glyphs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

// Maps unit-box coordinates ([-1, 1] on both axes, y down) to pixels.
struct Unit {
    // The centre of the box in pixels and half its side. With c = (50, 50) and h = 20, p(0.5,
    // -0.5) is (60, 40) and l(0.5) is 10: p places a point, while l only scales a length.
    Vec2 c;
    float h;
    Vec2 p(float x, float y) const { return {c.x + x * h, c.y + y * h}; }
    float l(float v) const { return v * h; }
    std::vector<Vec2> pts(std::initializer_list<std::pair<float, float>> list) const {
        std::vector<Vec2> out;
        for (auto [x, y] : list) out.push_back(p(x, y));
        return out;
    }
};

// Unites any number of shapes. They are pushed one at a time because a braced list would copy each
// pointer instead of moving it.
template <typename... S>
ShapePtr join(ShapePtr first, S&&... rest) {
    std::vector<ShapePtr> parts;
    parts.push_back(std::move(first));
    (parts.push_back(std::forward<S>(rest)), ...);
    return makeUnion(std::move(parts));
}

// The corner points lie inside the final outline, since the inflation adds the rounding all
// around. The play triangle's tip at 0.72 with a rounding of 0.12 therefore ends near 0.84; allow
// for this when placing points near the box edge.
ShapePtr roundedPolygon(const Unit& u, std::initializer_list<std::pair<float, float>> list, float round) {
    return makeInflate(makePolygon(u.pts(list)), u.l(round));
}

ShapePtr question(const Unit& u) {
    // Angles are clock degrees and may pass 360, so 520 means 160 after a full turn. The hook ends
    // at 0.38 * (sin 160, -cos 160) from its centre, about (0.13, 0.057), which is where the
    // polyline starts. Moving one of them means recomputing the other.
    return join(makeRing(u.p(0, -0.3f), u.l(0.38f), u.l(0.24f), 270.0f, 520.0f),
                makePolyline(u.pts({{0.13f, 0.057f}, {0.0f, 0.2f}, {0.0f, 0.33f}}), u.l(0.24f)),
                makeCircle(u.p(0, 0.7f), u.l(0.15f)));
}

ShapePtr speaker(const Unit& u) {
    // Stays left of or on the middle apart from the rounding, leaving the right half for the waves
    // of sound_on or the cross of sound_off. The box spans -0.81 to -0.39 and overlaps the cone,
    // which starts at -0.52, so no seam shows.
    return join(makeRoundRect(u.p(-0.6f, 0), {u.l(0.42f), u.l(0.62f)}, u.l(0.08f)),
                roundedPolygon(u, {{-0.52f, -0.28f}, {0.0f, -0.66f}, {0.0f, 0.66f}, {-0.52f, 0.28f}}, 0.06f));
}

ShapePtr arrow(const Unit& u, float dir) {
    // dir is 1 for right and -1 for left, and it mirrors every x. With 1 the shaft runs from -0.62
    // to 0.52, with -1 from 0.62 to -0.52. Other values would change the proportions.
    return join(makePolyline(u.pts({{0.62f * -dir, 0}, {0.52f * dir, 0}}), u.l(0.28f)),
                makePolyline(u.pts({{0.02f * dir, -0.55f}, {0.58f * dir, 0}, {0.02f * dir, 0.55f}}), u.l(0.28f)));
}

ShapePtr slashed(const Unit& u, ShapePtr shape) {
    // The gap is cut before the bar is added, or the bar would be cut away with it. Its width of
    // 0.42 against the bar's 0.17 leaves 0.125 clear on each side of the slash.
    auto gap = makePolyline(u.pts({{-0.8f, -0.8f}, {0.8f, 0.8f}}), u.l(0.42f));
    return join(makeSubtract(std::move(shape), std::move(gap)),
                makePolyline(u.pts({{-0.78f, -0.78f}, {0.78f, 0.78f}}), u.l(0.17f)));
}

// Builds a glyph from unit-box numbers, so one description serves every size. Names are matched
// exactly, and a name added here must also go into glyphNames, which is a separate list.
ShapePtr glyph(const std::string& name, const Unit& u) {
    if (name == "play") return roundedPolygon(u, {{-0.4f, -0.62f}, {0.72f, 0.0f}, {-0.4f, 0.62f}}, 0.12f);
    if (name == "pause")
        return join(makeRoundRect(u.p(-0.33f, 0), {u.l(0.38f), u.l(1.3f)}, u.l(0.12f)),
                    makeRoundRect(u.p(0.33f, 0), {u.l(0.38f), u.l(1.3f)}, u.l(0.12f)));
    if (name == "home") {
        // Roof, walls and chimney are united first so that the door is cut from the whole. The
        // door reaches down to 0.92 while the walls end at 0.83, which leaves it open at the
        // bottom.
        auto house = join(roundedPolygon(u, {{-0.82f, -0.02f}, {0.0f, -0.78f}, {0.82f, -0.02f}}, 0.08f),
                          makeRoundRect(u.p(0, 0.38f), {u.l(1.18f), u.l(0.9f)}, u.l(0.1f)),
                          makeRoundRect(u.p(0.5f, -0.5f), {u.l(0.22f), u.l(0.45f)}, u.l(0.05f)));
        return makeSubtract(std::move(house), makeRoundRect(u.p(0, 0.62f), {u.l(0.36f), u.l(0.6f)}, u.l(0.15f)));
    }
    if (name == "restart") {
        // A clockwise arc with the arrow head at its upper-left end.
        Vec2 c = u.p(0, 0.06f);
        float r = u.l(0.56f), end = 312.0f;
        // The head is placed from the arc's end angle, so changing end moves both together. At 312
        // degrees the outward direction is about (-0.74, -0.67), up and left.
        Vec2 at = c + clockDirection(end) * r;
        float rad = end * 3.14159265f / 180.0f;
        // The derivative of (sin, -cos), which is the clockwise direction of travel: about (0.67,
        // -0.74) here, up and right. The degrees are converted because std::cos and std::sin take
        // radians.
        Vec2 tangent{std::cos(rad), std::sin(rad)};
        Vec2 normal = clockDirection(end);
        // The tip lies 0.44 ahead along the tangent and the base corners 0.36 to either side of
        // the arc. The base is set back by 0.04 so that it overlaps the end of the ring.
        std::vector<Vec2> head{at + normal * u.l(0.36f) - tangent * u.l(0.04f), at + tangent * u.l(0.44f),
                               at - normal * u.l(0.36f) - tangent * u.l(0.04f)};
        return join(makeRing(c, r, u.l(0.26f), 50.0f, end), makeInflate(makePolygon(head), u.l(0.04f)));
    }
    if (name == "sound_on")
        return join(speaker(u), makeRing(u.p(-0.05f, 0), u.l(0.45f), u.l(0.16f), 45.0f, 135.0f),
                    makeRing(u.p(-0.05f, 0), u.l(0.78f), u.l(0.16f), 42.0f, 138.0f));
    if (name == "sound_off")
        return join(speaker(u), makePolyline(u.pts({{0.3f, -0.27f}, {0.84f, 0.27f}}), u.l(0.18f)),
                    makePolyline(u.pts({{0.3f, 0.27f}, {0.84f, -0.27f}}), u.l(0.18f)));
    if (name == "question") return question(u);
    // Reuses the plain question mark, so a change to that shape shows in both glyphs.
    if (name == "question_off") return slashed(u, question(u));
    if (name == "leaderboard")
        return join(makeRoundRect(u.p(-0.56f, 0.32f), {u.l(0.44f), u.l(0.86f)}, u.l(0.08f)),
                    makeRoundRect(u.p(0, 0.06f), {u.l(0.44f), u.l(1.38f)}, u.l(0.08f)),
                    makeRoundRect(u.p(0.56f, 0.46f), {u.l(0.44f), u.l(0.58f)}, u.l(0.08f)));
    if (name == "trophy") {
        // The rectangle begins at -0.43, about the ellipse's middle, so only the lower half
        // remains as the bowl. The rim added below spans -0.70 to -0.40 and covers the straight
        // cut.
        auto bowl = makeIntersect(makeEllipse(u.p(0, -0.42f), {u.l(0.56f), u.l(0.64f)}),
                                  makeRoundRect(u.p(0, -0.12f), {u.l(1.3f), u.l(0.62f)}, 0.0f));
        return join(std::move(bowl), makeRoundRect(u.p(0, -0.55f), {u.l(1.12f), u.l(0.3f)}, u.l(0.06f)),
                    makeRing(u.p(-0.56f, -0.3f), u.l(0.22f), u.l(0.12f), 180.0f, 360.0f),
                    makeRing(u.p(0.56f, -0.3f), u.l(0.22f), u.l(0.12f), 0.0f, 180.0f),
                    makeRoundRect(u.p(0, 0.36f), {u.l(0.2f), u.l(0.4f)}, 0.0f),
                    makeRoundRect(u.p(0, 0.68f), {u.l(0.82f), u.l(0.24f)}, u.l(0.07f)));
    }
    if (name == "star") return makeInflate(makeStar(u.p(0, 0.06f), u.l(0.9f), u.l(0.4f), 5, 0.0f), u.l(0.06f));
    if (name == "close")
        return join(makePolyline(u.pts({{-0.56f, -0.56f}, {0.56f, 0.56f}}), u.l(0.3f)),
                    makePolyline(u.pts({{-0.56f, 0.56f}, {0.56f, -0.56f}}), u.l(0.3f)));
    if (name == "bolt")
        return roundedPolygon(
            u, {{0.22f, -0.92f}, {-0.5f, 0.12f}, {-0.02f, 0.12f}, {-0.2f, 0.92f}, {0.52f, -0.16f}, {0.04f, -0.16f}},
            0.05f);
    if (name == "back") return arrow(u, -1.0f);
    if (name == "next") return arrow(u, 1.0f);
    if (name == "settings") return makeGear(u.c, u.l(0.56f), u.l(0.3f), u.l(0.3f), 8, u.l(0.24f));
    if (name == "share")
        return join(makePolyline(u.pts({{0.45f, -0.55f}, {-0.5f, 0.0f}, {0.45f, 0.55f}}), u.l(0.13f)),
                    makeCircle(u.p(0.45f, -0.55f), u.l(0.25f)), makeCircle(u.p(-0.5f, 0), u.l(0.25f)),
                    makeCircle(u.p(0.45f, 0.55f), u.l(0.25f)));
    if (name == "privacy") {
        // The points go once around the outline and mirror each other in x; change them in pairs
        // to keep the shield symmetric.
        auto shield = roundedPolygon(u,
                                     {{0.0f, -0.86f},
                                      {0.7f, -0.58f},
                                      {0.64f, 0.05f},
                                      {0.38f, 0.5f},
                                      {0.0f, 0.84f},
                                      {-0.38f, 0.5f},
                                      {-0.64f, 0.05f},
                                      {-0.7f, -0.58f}},
                                     0.05f);
        // The tick is a hole, so whatever lies behind the glyph shows through it.
        return makeSubtract(std::move(shield),
                            makePolyline(u.pts({{-0.3f, 0.0f}, {-0.06f, 0.25f}, {0.33f, -0.24f}}), u.l(0.18f)));
    }
    if (name == "video") {
        // The lens starts at 0.28, inside the body that ends at 0.33, so the two join. The play
        // triangle is cut out afterwards.
        auto camera = join(makeRoundRect(u.p(-0.22f, 0), {u.l(1.1f), u.l(0.86f)}, u.l(0.15f)),
                           roundedPolygon(u, {{0.28f, -0.06f}, {0.84f, -0.4f}, {0.84f, 0.4f}, {0.28f, 0.06f}}, 0.06f));
        return makeSubtract(std::move(camera),
                            roundedPolygon(u, {{-0.4f, -0.2f}, {-0.04f, 0.0f}, {-0.4f, 0.2f}}, 0.04f));
    }
    if (name == "stopwatch")
        return join(makeRing(u.p(0, 0.12f), u.l(0.64f), u.l(0.17f), 0.0f, 360.0f),
                    makeRoundRect(u.p(0, -0.8f), {u.l(0.34f), u.l(0.16f)}, u.l(0.05f)),
                    makeRoundRect(u.p(0, -0.66f), {u.l(0.13f), u.l(0.16f)}, 0.0f),
                    makePolyline(u.pts({{0.0f, -0.26f}, {0.0f, 0.12f}, {0.28f, 0.27f}}), u.l(0.13f)),
                    makeTransformed(makeRoundRect(u.p(0, -0.69f), {u.l(0.12f), u.l(0.2f)}, u.l(0.03f)),
                                    Affine::rotateAbout(u.p(0, 0.12f), 45.0f)));
    if (name == "check") return makePolyline(u.pts({{-0.6f, 0.0f}, {-0.18f, 0.44f}, {0.64f, -0.44f}}), u.l(0.26f));
    if (name == "plus")
        return join(makePolyline(u.pts({{-0.6f, 0}, {0.6f, 0}}), u.l(0.28f)),
                    makePolyline(u.pts({{0, -0.6f}, {0, 0.6f}}), u.l(0.28f)));
    if (name == "heart")
        return join(makeCircle(u.p(-0.37f, -0.28f), u.l(0.42f)), makeCircle(u.p(0.37f, -0.28f), u.l(0.42f)),
                    roundedPolygon(u, {{-0.74f, -0.12f}, {0.74f, -0.12f}, {0.0f, 0.72f}}, 0.06f));
    if (name == "touch") return join(makeCircle(u.c, u.l(0.32f)), makeRing(u.c, u.l(0.7f), u.l(0.12f), 0.0f, 360.0f));
    // An unknown name is reported as null, which makeGlyph passes on to its caller.
    return nullptr;
}

// ---- stroke font -------------------------------------------------------------------------------
// Letters live in a 4 x 6 cell (x right, y down, cap height 6). "M x,y" starts a stroke, "L x,y"
// continues it, "A cx,cy,rx,ry,from,to" is an elliptic arc (clock degrees, clockwise from -> to).
const std::map<char, const char*>& fontTable() {
    // Built on the first call; the language runs this once even if several threads arrive
    // together, and afterwards the map is only read. Each entry must start with M or A, because L
    // extends an existing stroke. Dots are strokes whose two points coincide. Lower-case 'x' has
    // its own entry beside 'X'.
    static const std::map<char, const char*> table = {
        {'0', "A 2,3,2,3,0,360"},
        {'1', "M 0.9,1.2 L 2.3,0 L 2.3,6"},
        {'2', "A 2,1.9,1.9,1.9,-80,125 L 0,6 L 4,6"},
        {'3', "A 2,1.5,1.8,1.5,-70,180 A 2,4.45,2,1.55,0,250"},
        {'4', "M 3,6 L 3,0 L 0,4.2 L 4,4.2"},
        {'5', "M 3.8,0 L 0.5,0 L 0.25,2.7 A 1.9,4.05,1.95,1.95,-52,235"},
        {'6', "A 2,4,2,2,0,360 A 3.6,4,3.6,4,268,348"},
        {'7', "M 0,0 L 4,0 L 1.4,6"},
        {'8', "A 2,1.45,1.7,1.45,0,360 A 2,4.4,2,1.6,0,360"},
        {'9', "A 2,2,2,2,0,360 A 0.4,2,3.6,4,88,168"},
        {'+', "M 2,1.4 L 2,4.6 M 0.4,3 L 3.6,3"},
        {'-', "M 0.7,3 L 3.3,3"},
        {'x', "M 0.5,2.4 L 3.5,6 M 3.5,2.4 L 0.5,6"},
        {'_', "M 0,6 L 4,6"},
        {'.', "M 2,6 L 2,6"},
        {':', "M 2,1.8 L 2,1.8 M 2,5.2 L 2,5.2"},
        {'!', "M 2,0 L 2,3.8 M 2,6 L 2,6"},
        {'?', "A 2,1.6,1.8,1.6,-90,160 L 2,3.6 L 2,4 M 2,6 L 2,6"},
        {'/', "M 3.5,0 L 0.5,6"},
        {' ', ""},
        {'A', "M 0,6 L 2,0 L 4,6 M 0.7,4 L 3.3,4"},
        {'B', "M 0,0 L 0,6 M 0,0 L 2,0 A 2,1.5,1.6,1.5,0,180 L 0,3 M 0,3 L 2.2,3 A 2.2,4.5,1.8,1.5,0,180 L 0,6"},
        {'C', "A 2,3,2,3,140,400"},
        {'D', "M 0,0 L 0,6 M 0,0 L 1.4,0 A 1.4,3,2.6,3,0,180 L 0,6"},
        {'E', "M 3.6,0 L 0,0 L 0,6 L 3.6,6 M 0,3 L 2.8,3"},
        {'F', "M 3.6,0 L 0,0 L 0,6 M 0,3 L 2.8,3"},
        {'G', "A 2,3,2,3,90,405 M 2.2,3 L 4,3 L 4,4"},
        {'H', "M 0,0 L 0,6 M 4,0 L 4,6 M 0,3 L 4,3"},
        {'I', "M 2,0 L 2,6 M 0.8,0 L 3.2,0 M 0.8,6 L 3.2,6"},
        {'J', "M 3.5,0 L 3.5,4.3 A 1.9,4.3,1.6,1.7,90,270"},
        {'K', "M 0,0 L 0,6 M 4,0 L 0,3.6 M 1.3,2.6 L 4,6"},
        {'L', "M 0,0 L 0,6 L 3.6,6"},
        {'M', "M 0,6 L 0,0 L 2,3.6 L 4,0 L 4,6"},
        {'N', "M 0,6 L 0,0 L 4,6 L 4,0"},
        {'O', "A 2,3,2,3,0,360"},
        {'P', "M 0,6 L 0,0 L 2,0 A 2,1.6,1.8,1.6,0,180 L 0,3.2"},
        {'Q', "A 2,3,2,3,0,360 M 2.5,4.5 L 4.2,6.2"},
        {'R', "M 0,6 L 0,0 L 2,0 A 2,1.6,1.8,1.6,0,180 L 0,3.2 M 1.9,3.2 L 4,6"},
        {'S', "A 2,1.5,1.8,1.5,180,420 A 2,4.5,2,1.5,0,240"},
        {'T', "M 0,0 L 4,0 M 2,0 L 2,6"},
        {'U', "M 0,0 L 0,4 A 2,4,2,2,90,270 M 4,0 L 4,4"},
        {'V', "M 0,0 L 2,6 L 4,0"},
        {'W', "M 0,0 L 1,6 L 2,2.4 L 3,6 L 4,0"},
        {'X', "M 0,0 L 4,6 M 4,0 L 0,6"},
        {'Y', "M 0,0 L 2,3 L 4,0 M 2,3 L 2,6"},
        {'Z', "M 0,0 L 4,0 L 0,6 L 4,6"},
    };
    return table;
}

using Stroke = std::vector<Vec2>;

// Parses a letter's commands into strokes in cell units; arcs become polylines.
std::vector<Stroke> letterStrokes(const char* commands) {
    std::vector<Stroke> strokes;
    std::string text(commands);
    // With the commas turned into blanks, stream extraction can read the numbers one after
    // another.
    for (char& ch : text)
        if (ch == ',') ch = ' ';
    std::istringstream in(text);
    std::string op;
    while (in >> op) {
        if (op == "M") {
            Vec2 p;
            in >> p.x >> p.y;
            strokes.push_back({p});
        } else if (op == "L") {
            Vec2 p;
            in >> p.x >> p.y;
            // Extends the latest stroke, whether M or an arc began it. In '2' the line to 0,6
            // starts where the arc ended.
            strokes.back().push_back(p);
        } else { // "A": a new stroke that a following "L" continues
            // Any command other than M or L is read as an arc with six numbers.
            float cx, cy, rx, ry, from, to;
            in >> cx >> cy >> rx >> ry >> from >> to;
            // About one segment for every 12 degrees and at least 4: a full circle gets 30, the 80
            // degrees in '6' get 6.
            int steps = std::max(4, static_cast<int>((to - from) / 12.0f));
            Stroke s;
            // Runs up to and including steps, so both end points are exact and a full circle
            // returns to its start.
            for (int i = 0; i <= steps; ++i) {
                Vec2 d = clockDirection(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
                s.push_back({cx + d.x * rx, cy + d.y * ry});
            }
            // The arc does not join the stroke before it, even if that one ended at the same
            // point. In 'B' the line ends at 2,0 and the arc begins there, so the two strokes
            // merely meet.
            strokes.push_back(std::move(s));
        }
    }
    return strokes;
}

struct LetterExtent {
    float x0, x1;
};

// Measures the centre lines only, leaving the stroke width to layout. '1' runs from 0.9 to 2.3, so
// it is 1.4 units wide.
LetterExtent extentOf(const std::vector<Stroke>& strokes) {
    // Without points there is nothing to measure, so a fixed width of 2 units makes the pen move
    // on.
    if (strokes.empty()) return {0.0f, 2.0f}; // space
    LetterExtent e{1e9f, -1e9f};
    for (const Stroke& s : strokes)
        for (Vec2 p : s) {
            e.x0 = std::min(e.x0, p.x);
            e.x1 = std::max(e.x1, p.x);
        }
    return e;
}

const char* lookup(char ch) {
    const auto& t = fontTable();
    // The exact character is tried first, which is how 'x' finds its own picture; other small
    // letters then fall back to their capitals. Null means the font lacks the character.
    auto it = t.find(ch);
    if (it == t.end() && ch >= 'a' && ch <= 'z')
        it = t.find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    return it == t.end() ? nullptr : it->second;
}

// Lays the text out: each letter's strokes in pixels, left edge at x = 0, cap top at y = 0.
std::vector<std::vector<Stroke>> layout(const std::string& text, const TextStyle& style, float* width, char* badChar) {
    // The cap height is 6 cell units, so this is the number of pixels per unit.
    float unit = style.height / 6.0f;
    std::vector<std::vector<Stroke>> letters;
    float pen = 0.0f;
    // Extents leave out the stroke width, so the gap includes one full stroke: half for each
    // neighbour. The visible space is then 1.1 units plus the spacing.
    float gap = 1.1f * unit + style.stroke + style.spacing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* commands = lookup(text[i]);
        if (!commands) {
            // Stops at the first unknown character and leaves *width as the caller set it. An
            // empty text also returns an empty list, so callers need badChar or the text itself to
            // tell the two apart.
            if (badChar) *badChar = text[i];
            return {};
        }
        auto strokes = letterStrokes(commands);
        LetterExtent e = extentOf(strokes);
        // Subtracting e.x0 removes the blank at the letter's left, so letters are spaced by their
        // real widths.
        for (Stroke& s : strokes)
            for (Vec2& p : s) p = {pen + (p.x - e.x0) * unit, p.y * unit};
        letters.push_back(std::move(strokes));
        // No gap follows the last letter. "11" at height 6, stroke 1 and spacing 0 moves the pen
        // by 1.4 + 2.1 + 1.4 = 4.9.
        pen += (e.x1 - e.x0) * unit + (i + 1 < text.size() ? gap : 0.0f);
    }
    *width = pen + style.stroke;
    return letters;
}

} // namespace

// The unit box is 2 wide, from -1 to 1, so half the size is the scale.
ShapePtr makeGlyph(const std::string& name, Vec2 center, float size) { return glyph(name, Unit{center, size * 0.5f}); }

const std::vector<std::string>& glyphNames() {
    // Kept by hand in step with the names tested in glyph.
    static const std::vector<std::string> names = {
        "play",        "pause",   "home",  "restart",   "sound_on", "sound_off", "question", "question_off",
        "leaderboard", "trophy",  "star",  "close",     "bolt",     "back",      "next",     "settings",
        "share",       "privacy", "video", "stopwatch", "check",    "plus",      "heart",    "touch"};
    return names;
}

float textWidth(const std::string& text, const TextStyle& style) {
    float width = 0.0f;
    // For a character the font lacks, the width stays 0. The slant is not counted.
    layout(text, style, &width, nullptr);
    return width;
}

ShapePtr makeText(const std::string& text, Vec2 center, const TextStyle& style, char* badChar) {
    float width = 0.0f;
    char bad = 0;
    auto letters = layout(text, style, &width, &bad);
    // The second test covers a zero character inside the text: it is unknown too, but storing it
    // in bad leaves bad at 0. An empty text passes and is not an error.
    if (bad != 0 || (letters.empty() && !text.empty())) {
        if (badChar) *badChar = bad;
        return nullptr;
    }
    // Layout puts the first centre line at x = 0, so half a stroke is added to make the ink start
    // at the left edge. For the "11" above centred on 10, the centre line starts at 7.55 and the
    // ink at 7.05. Vertically the centre lines are centred, and the ink reaches half a stroke
    // beyond the cap height on both sides.
    Vec2 origin{center.x - width * 0.5f + style.stroke * 0.5f, center.y - style.height * 0.5f};
    std::vector<ShapePtr> parts;
    for (auto& strokes : letters) {
        std::vector<ShapePtr> letterParts;
        for (Stroke& s : strokes) {
            for (Vec2& p : s) p = p + origin;
            letterParts.push_back(makePolyline(s, style.stroke));
        }
        // A letter without strokes, such as the space, adds no shape; its width is already in the
        // positions of the letters after it.
        if (!letterParts.empty()) parts.push_back(makeUnion(std::move(letterParts)));
    }
    auto shape = makeUnion(std::move(parts));
    // Shearing about the text's centre keeps the slanted text centred.
    if (style.italic != 0.0f) shape = makeTransformed(std::move(shape), Affine::shearXAbout(center, style.italic));
    return shape;
}

} // namespace assetgen
