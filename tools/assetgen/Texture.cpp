// Texture recipe parsing, canvas painting and PNG encoding.
#include "Texture.h"

#include "Glyphs.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace assetgen {

namespace {

// Side limits keep a canvas affordable: Canvas holds four floats per pixel, so 4096 x 4096 already
// takes 4096 * 4096 * 16 bytes = 256 MiB.
constexpr int kMaxTextureSide = 4096;
constexpr int kMaxIconSide = 1024;
// Also what ends a macro that uses itself, directly or through another one, since expansion has no
// other stop.
constexpr int kMaxMacroDepth = 8;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Colours are premultiplied from here on: r, g and b never exceed a for inputs in 0..1. Blending,
// gradients and blit rely on it, and Canvas::toImage divides the alpha out again.
Color premultiply(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

// Mixing premultiplied values keeps a fade to transparent from darkening. Halfway from opaque red
// (1, 0, 0, 1) to (0, 0, 0, 0) is (0.5, 0, 0, 0.5), which is still pure red at half opacity.
Color lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Multiplying all four components changes only the opacity of a premultiplied colour, so coverage
// and alpha are both applied through this.
Color scaled(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }

// Palette names that pass here cannot contain '#' or '@', the two characters parseColor gives a
// meaning to. Texture and state names are joined with '_' into output names.
bool isName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// ---- paints ----

struct Stop {
    // Position along the gradient, 0..1. parseStops makes sure that it never decreases from one
    // stop to the next.
    float t;
    Color color;
};

// Needs at least one stop, in increasing order. Outside the first and last stop the end colours
// continue. With stops at 0, 0.5 and 1, t = 0.75 falls in the second span and mixes its two
// colours by (0.75 - 0.5) / 0.5 = 0.5. Two stops at the same t make a hard step: that t itself
// takes the earlier colour and anything beyond it starts from the later one.
Color sampleStops(const std::vector<Stop>& stops, float t) {
    t = clamp01(t);
    if (t <= stops.front().t) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            return lerp(stops[i - 1].color, stops[i].color, span > 0.0f ? (t - stops[i - 1].t) / span : 1.0f);
        }
    }
    return stops.back().color;
}

class SolidPaint final : public Paint {
public:
    explicit SolidPaint(Color c) : c_(c) {}
    Color at(Vec2) const override { return c_; }

private:
    Color c_;
};

// Projects the point on the line between the two ends, so colour is constant across the gradient's
// direction. From (0, 0) to (0, 100), the point (30, 25) gives 2500 / 10000 = 0.25. The division
// by the squared length both normalises the direction and turns the distance into a 0..1 fraction.
class LinearPaint final : public Paint {
public:
    LinearPaint(Vec2 from, Vec2 to, std::vector<Stop> stops) : from_(from), dir_(to - from), stops_(std::move(stops)) {
        // The floor avoids 0 / 0 when both ends are the same point; t is then 0 and the first
        // stop's colour fills everything.
        len2_ = std::max(dot(dir_, dir_), 1e-9f);
    }
    Color at(Vec2 p) const override { return sampleStops(stops_, dot(p - from_, dir_) / len2_); }

private:
    Vec2 from_, dir_;
    float len2_;
    std::vector<Stop> stops_;
};

// t is the distance from the centre as a fraction of the radius; beyond the radius sampleStops
// holds the last colour. The radius is a divisor, and parsePaint reads it through positive().
class RadialPaint final : public Paint {
public:
    RadialPaint(Vec2 c, float r, std::vector<Stop> stops) : c_(c), r_(r), stops_(std::move(stops)) {}
    Color at(Vec2 p) const override { return sampleStops(stops_, length(p - c_) / r_); }

private:
    Vec2 c_;
    float r_;
    std::vector<Stop> stops_;
};

// t runs clockwise from the start angle (0) round to the same angle again (1).
class AngularPaint final : public Paint {
public:
    AngularPaint(Vec2 c, float start, std::vector<Stop> stops) : c_(c), start_(start), stops_(std::move(stops)) {}
    Color at(Vec2 p) const override {
        // fmod keeps the sign of its argument, so 720 is added first to lift a negative difference
        // above zero. An angle of 30 with a start of 90 gives 660, then 300, so t = 0.833.
        float t = std::fmod(clockAngle(p - c_) - start_ + 720.0f, 360.0f) / 360.0f;
        return sampleStops(stops_, t);
    }

private:
    Vec2 c_;
    float start_;
    std::vector<Stop> stops_;
};

// ---- parsing ----

struct MacroDef {
    // The operations as written, with their "$param" strings still in place. They are substituted
    // and parsed afresh at each use.
    Field ops;
    Json params; // name -> default (null: must be given)
    std::string path;
};

// Turns the recipe file into flat lists of DrawOps. Palette, states and macros are read into maps
// first, then each texture looks them up by name while its operations are parsed; macros are
// expanded on the spot, so drawing never sees one. Lookups go on using their iterator straight
// after a failed check, so the code depends on fail() throwing.
class TextureParser {
public:
    explicit TextureParser(const std::string& file) : file_(file), root_(loadRecipeFile(file)) {}

    std::vector<TextureRecipe> parse() {
        Field root(root_, file_, "");
        ObjectReader top(root);
        // These three come before the textures whatever their order in the file, because
        // parseTexture resolves states, colours and macros at once and rejects a name that is not
        // in the maps yet.
        if (auto pal = top.optional("palette")) parsePalette(*pal);
        if (auto st = top.optional("states")) parseStates(*st);
        if (auto mac = top.optional("macros")) parseMacros(*mac);
        Field textures = top.required("textures");
        top.done();

        std::vector<TextureRecipe> out;
        std::set<std::string> names;
        ObjectReader list(textures);
        for (auto& [name, field] : list.members()) {
            if (!isName(name)) field.fail("texture name \"" + name + "\" must be lower-case letters, digits and _");
            out.push_back(parseTexture(name, field));
            // State pictures share one set of names with the plain textures. A texture "button"
            // with state "hover" makes "button_hover", which would collide with a texture of that
            // very name.
            for (const std::string& n : outputNames(out.back())) {
                if (!names.insert(n).second) field.fail("output name \"" + n + "\" is made twice");
            }
        }
        return out;
    }

private:
    static std::vector<std::string> outputNames(const TextureRecipe& t) {
        std::vector<std::string> n{t.name};
        for (const auto& s : t.states) n.push_back(t.name + "_" + s.name);
        return n;
    }

    void parsePalette(const Field& f) {
        ObjectReader r(f);
        for (auto& [name, value] : r.members()) {
            if (!isName(name)) value.fail("colour name \"" + name + "\" must be lower-case letters, digits and _");
            std::string text = value.string();
            // An entry has to be a literal colour; it cannot name another entry or carry an
            // "@alpha", so the order of the palette does not matter.
            if (text.empty() || text[0] != '#') value.fail("palette colours are written #RRGGBB or #RRGGBBAA");
            palette_[name] = parseHex(value, text);
        }
    }

    void parseStates(const Field& f) {
        ObjectReader r(f);
        for (auto& [name, value] : r.members()) {
            if (!isName(name)) value.fail("state name \"" + name + "\" must be lower-case letters, digits and _");
            ObjectReader s(value);
            // Settings that are left out keep the defaults of StateStyle.
            StateStyle st;
            st.name = name;
            if (auto v = s.optional("scale")) st.scale = static_cast<float>(v->number(0.1, 4.0));
            if (auto v = s.optional("offset")) st.offset = point(*v);
            if (auto v = s.optional("shade")) st.shade = static_cast<float>(v->number(0.0, 2.0));
            if (auto v = s.optional("saturation")) st.saturation = static_cast<float>(v->number(0.0, 2.0));
            if (auto v = s.optional("alpha")) st.alpha = static_cast<float>(v->number(0.0, 1.0));
            s.done();
            states_[name] = st;
        }
    }

    void parseMacros(const Field& f) {
        ObjectReader r(f);
        for (auto& [name, value] : r.members()) {
            ObjectReader m(value);
            Json params = Json::object();
            if (auto p = m.optional("params")) {
                ObjectReader pr(*p);
                for (auto& [pname, pvalue] : pr.members()) {
                    if (!isName(pname))
                        pvalue.fail("parameter name \"" + pname + "\" must be lower-case letters, digits and _");
                    // A null default is stored like any other value. expandMacro later takes a
                    // remaining null to mean that the use had to give the parameter.
                    params[pname] = pvalue.json();
                }
            }
            Field ops = m.required("ops");
            // Called just for its check that there is at least one operation. The operations
            // themselves cannot be parsed yet, as a "$param" may stand where a number or a colour
            // is needed, so their mistakes show up when the macro is used.
            ops.array(1);
            m.done();
            macros_.emplace(name, MacroDef{ops, params, value.path()});
        }
    }

    TextureRecipe parseTexture(const std::string& name, const Field& f) {
        ObjectReader r(f);
        TextureRecipe t;
        t.name = name;
        Field size = r.required("size");
        auto dims = size.array(2, 2);
        t.width = dims[0].integer(1, kMaxTextureSide);
        t.height = dims[1].integer(1, kMaxTextureSide);
        if (auto st = r.optional("states")) {
            for (const Field& s : st->array(1)) {
                std::string sname = s.string();
                auto it = states_.find(sname);
                if (it == states_.end()) s.fail("unknown state \"" + sname + "\" (declare it under /states)");
                // The style is copied into the recipe, which therefore stays valid after the
                // parser and its maps are gone.
                t.states.push_back(it->second);
            }
        }
        if (auto icon = r.optional("icon")) {
            // renderIcon derives its scale from the width alone, so a texture that is not square
            // would not fit the icon's canvas.
            if (t.width != t.height) size.fail("an icon is square");
            if (!t.states.empty()) icon->fail("an icon has no states");
            for (const Field& entry : icon->array(1)) {
                int side = entry.integer(8, kMaxIconSide);
                if (std::find(t.iconSizes.begin(), t.iconSizes.end(), side) != t.iconSizes.end())
                    entry.fail("size " + std::to_string(side) + " is listed twice");
                t.iconSizes.push_back(side);
            }
        }
        Field ops = r.required("ops");
        r.done();
        // Operations start in canvas coordinates, at macro depth 0.
        parseOps(ops, Affine{}, t.ops, 0);
        if (t.ops.empty()) ops.fail("draws nothing");
        return t;
    }

    void parseOps(const Field& ops, const Affine& toCanvas, std::vector<DrawOp>& out, int depth) {
        for (const Field& opField : ops.array(1)) parseOp(opField, toCanvas, out, depth);
    }

    // Appends one DrawOp, or for "use" whatever the macro expands to. The order of the output is
    // the order of painting, so later operations cover earlier ones.
    void parseOp(const Field& f, const Affine& toCanvas, std::vector<DrawOp>& out, int depth) {
        ObjectReader r(f);
        Field kindField = r.required("op");
        std::string kind = kindField.string();
        if (kind == "use") {
            // The macro path leaves without calling done(): the remaining keys are macro
            // arguments, and expandMacro checks them itself.
            expandMacro(r, toCanvas, out, depth);
            return;
        }
        DrawOp op;
        op.shape = parseShape(kind, kindField, r);
        if (auto v = r.optional("fill")) op.fill = parsePaint(*v);
        if (auto v = r.optional("outline")) {
            ObjectReader o(*v);
            op.outlineWidth = static_cast<float>(o.required("width").positive(512.0));
            op.outline = parsePaint(o.required("color"));
            o.done();
        }
        if (auto v = r.optional("shadow")) {
            ObjectReader s(*v);
            op.shadow = true;
            // Defaults that let a recipe write an empty shadow object: 4 units down, blurred by 6,
            // in a dark translucent blue. The fields below replace them one by one.
            op.shadowOffset = {0.0f, 4.0f};
            op.shadowBlur = 6.0f;
            op.shadowColor = premultiply(0.06f, 0.09f, 0.2f, 0.35f);
            if (auto o = s.optional("offset")) op.shadowOffset = point(*o);
            if (auto b = s.optional("blur")) op.shadowBlur = static_cast<float>(b->number(0.0, 512.0));
            if (auto c = s.optional("color")) op.shadowColor = parseColor(*c);
            s.done();
        }
        if (auto v = r.optional("alpha")) op.alpha = static_cast<float>(v->number(0.0, 1.0));
        if (auto v = r.optional("blend")) {
            std::string b = v->string();
            if (b == "over")
                op.blend = Blend::Over;
            else if (b == "atop")
                op.blend = Blend::Atop;
            else if (b == "erase")
                op.blend = Blend::Erase;
            else
                v->fail("unknown blend \"" + b + "\" (over, atop, erase)");
        }
        Affine local;
        if (auto v = r.optional("rotate")) {
            float deg = static_cast<float>(v->number(-3600.0, 3600.0));
            // Without a "pivot" the shape turns about the middle of its own bounds, taken before
            // any transform. A canvas fill has no bounds, so there the pivot keeps its default
            // value.
            Vec2 pivot;
            if (auto p = r.optional("pivot")) {
                pivot = point(*p);
            } else if (op.shape) {
                Box b = op.shape->bounds();
                pivot = {(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
            }
            local = Affine::rotateAbout(pivot, deg);
        } else if (auto p = r.optional("pivot")) {
            p->fail("\"pivot\" needs \"rotate\"");
        }
        r.done();
        // Canvas::draw counts on these three checks. An operation without a shape always has a
        // fill, which draw uses without testing it, and an erasing one never reaches the shadow or
        // outline code.
        if (!op.fill && !op.outline && !op.shadow) f.fail("draws nothing: give \"fill\", \"outline\" or \"shadow\"");
        if (op.blend == Blend::Erase && (op.outline || op.shadow))
            f.fail("an erasing operation takes no outline or shadow");
        if (!op.shape && (op.outline || op.shadow)) f.fail("\"fill\" covers the canvas; it takes no outline or shadow");
        // The operation's own rotation comes first, in the coordinates its shape was written in,
        // and the placement of the surrounding macros after it. Swapping them would turn the shape
        // about a pivot in the wrong coordinates.
        op.toCanvas = local.then(toCanvas);
        out.push_back(std::move(op));
    }

    // Expands one use of a macro: the arguments are laid over the defaults, put into a copy of the
    // operations, and the result is parsed like ordinary operations under the combined transform.
    void expandMacro(ObjectReader& r, const Affine& toCanvas, std::vector<DrawOp>& out, int depth) {
        Field nameField = r.required("macro");
        std::string name = nameField.string();
        auto it = macros_.find(name);
        if (it == macros_.end()) nameField.fail("unknown macro \"" + name + "\"");
        // A use in a texture has depth 0 and its operations get depth 1, so eight levels can be
        // nested and the ninth fails.
        if (depth >= kMaxMacroDepth) nameField.fail("macros nested deeper than " + std::to_string(kMaxMacroDepth));
        const MacroDef& def = it->second;

        Affine place;
        Vec2 at;
        float scale = 1.0f, rotate = 0.0f;
        if (auto v = r.optional("at")) at = point(*v);
        if (auto v = r.optional("scale")) scale = static_cast<float>(v->positive(64.0));
        if (auto v = r.optional("rotate")) rotate = static_cast<float>(v->number(-3600.0, 3600.0));
        // Scale and rotation are about the macro's origin and come before the move, so "at" is
        // where that origin lands and is not scaled itself. With scale 2 and at (100, 50), the
        // point (10, 5) goes to (20, 10) and then to (120, 60).
        place = Affine::scaleAbout({0, 0}, scale).then(Affine::rotateAbout({0, 0}, rotate)).then(Affine::translate(at));

        Json params = def.params;
        for (auto& [key, value] : r.members()) {
            // These keys belong to the use itself and are never macro arguments.
            if (key == "op" || key == "macro" || key == "at" || key == "scale" || key == "rotate") continue;
            if (!def.params.contains(key)) value.fail("macro \"" + name + "\" has no parameter \"" + key + "\"");
            params[key] = value.json();
        }
        // Checked after the overrides, so it catches both a required parameter that was not given
        // and one that was given as null.
        for (auto p = params.begin(); p != params.end(); ++p)
            if (p.value().is_null()) r.field().fail("macro \"" + name + "\" needs parameter \"" + p.key() + "\"");

        Json expanded = substitute(def.ops, params, name);
        // Keeps the path of the macro's definition, so an error inside the expansion points at the
        // operation that was written there; the catch below adds where it was used.
        Field ops(expanded, file_, def.ops.path());
        try {
            parseOps(ops, place.then(toCanvas), out, depth + 1);
        } catch (const RecipeError& e) {
            // With nested macros the exception passes through here once per level. The innermost
            // level has already added its note, so the outer ones pass the error on unchanged
            // instead of piling up suffixes.
            if (e.message().find(" (in macro ") != std::string::npos) throw;
            throw RecipeError(e.file(), e.path(),
                              e.message() + " (in macro \"" + name + "\" used at " + r.field().path() + ")");
        }
    }

    // Replaces every string "$param" in the macro's operations by the parameter's value.
    Json substitute(const Field& where, const Json& params, const std::string& macro) {
        // Rebuilds the JSON tree from copies and leaves the definition untouched for the next use.
        // A std::function is used because the lambda has to call itself.
        std::function<Json(const Json&, const std::string&)> walk = [&](const Json& j,
                                                                        const std::string& path) -> Json {
            if (j.is_string()) {
                const std::string& s = j.get_ref<const std::string&>();
                if (!s.empty() && s[0] == '$') {
                    std::string key = s.substr(1);
                    if (!params.contains(key))
                        throw RecipeError(file_, path, "macro \"" + macro + "\" has no parameter \"" + key + "\"");
                    return params[key];
                }
                return j;
            }
            if (j.is_array()) {
                Json a = Json::array();
                for (std::size_t i = 0; i < j.size(); ++i) a.push_back(walk(j[i], path + "/" + std::to_string(i)));
                return a;
            }
            if (j.is_object()) {
                Json o = Json::object();
                // Keys are kept as they are; placeholders work in values alone.
                for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = walk(it.value(), path + "/" + it.key());
                return o;
            }
            return j;
        };
        return walk(where.json(), where.path());
    }

    // Returns null for "fill" alone, which parseOp and Canvas::draw take to mean the whole canvas.
    // Anything else either gives a shape or fails.
    ShapePtr parseShape(const std::string& kind, const Field& kindField, ObjectReader& r) {
        if (kind == "fill") return nullptr;
        if (kind == "rect") {
            Vec2 c = point(r.required("center"));
            Vec2 s = size(r.required("size"));
            float radius = 0.0f;
            // At most half the shorter side, where the two corner arcs of that side meet: a 100 x
            // 40 rectangle takes a radius up to 20.
            if (auto v = r.optional("radius")) radius = static_cast<float>(v->number(0.0, std::min(s.x, s.y) * 0.5));
            return makeRoundRect(c, s, radius);
        }
        if (kind == "circle") return makeCircle(point(r.required("center")), length1(r.required("radius")));
        if (kind == "ellipse") return makeEllipse(point(r.required("center")), size(r.required("radii")));
        if (kind == "egg") return makeEgg(point(r.required("center")), size(r.required("size")));
        if (kind == "ring") {
            Vec2 c = point(r.required("center"));
            float radius = length1(r.required("radius"));
            Field wf = r.required("width");
            // The limit is the width at which a band centred on the radius would reach the middle:
            // a radius of 30 allows up to 60.
            float width = static_cast<float>(wf.positive(radius * 2.0));
            float from = 0.0f;
            auto fromF = r.optional("from");
            auto toF = r.optional("to");
            if (fromF) from = static_cast<float>(fromF->number(-720.0, 720.0));
            // Without "to" the ring is a full turn from wherever it starts. The angles may pass
            // 360, so an arc across the zero angle is written as from 270 to 450; the upper limit
            // of 1080 is the largest "from" plus one turn.
            float to = from + 360.0f;
            if (toF) to = static_cast<float>(toF->number(-720.0, 1080.0));
            if (to <= from || to - from > 360.0f)
                toF->fail("\"to\" must be after \"from\" and at most 360 degrees further");
            return makeRing(c, radius, width, from, to);
        }
        if (kind == "line") {
            Field pf = r.required("points");
            std::vector<Vec2> pts;
            for (const Field& p : pf.array(1)) pts.push_back(point(p));
            return makePolyline(pts, length1(r.required("width")));
        }
        if (kind == "polygon") {
            Field pf = r.required("points");
            std::vector<Vec2> pts;
            for (const Field& p : pf.array(3)) pts.push_back(point(p));
            float round = 0.0f;
            if (auto v = r.optional("round")) round = static_cast<float>(v->number(0.0, 1024.0));
            auto poly = makePolygon(std::move(pts));
            // The points are not moved in to make up for the rounding, so a rounded polygon
            // reaches beyond the points given. The star below does allow for it.
            return round > 0.0f ? makeInflate(std::move(poly), round) : std::move(poly);
        }
        if (kind == "star") {
            Vec2 c = point(r.required("center"));
            float outer = length1(r.required("outer"));
            Field innerF = r.required("inner");
            float inner = static_cast<float>(innerF.positive(outer));
            int points = 5;
            if (auto v = r.optional("points")) points = v->integer(3, 24);
            float round = 0.0f;
            if (auto v = r.optional("round")) round = static_cast<float>(v->number(0.0, outer));
            // Both radii are reduced by the rounding that makeInflate then adds, so the tips stay
            // at the given outer radius: outer 40, inner 18 and round 3 build a star of 37 and 15.
            // The floor of 0.5 keeps the inner radius above zero when the rounding is larger than
            // it.
            auto star = makeStar(c, outer - round, std::max(inner - round, 0.5f), points, 0.0f);
            return round > 0.0f ? makeInflate(std::move(star), round) : std::move(star);
        }
        if (kind == "splat") {
            Vec2 c = point(r.required("center"));
            float radius = length1(r.required("radius"));
            float wobble = 0.12f;
            int droplets = 8, seed = 1;
            if (auto v = r.optional("wobble")) wobble = static_cast<float>(v->number(0.0, 0.5));
            if (auto v = r.optional("droplets")) droplets = v->integer(0, 32);
            if (auto v = r.optional("seed")) seed = v->integer(0, 1 << 30);
            return makeSplat(c, radius, wobble, droplets, static_cast<std::uint32_t>(seed));
        }
        if (kind == "glyph") {
            Field nameF = r.required("name");
            std::string name = nameF.string();
            auto g = makeGlyph(name, point(r.required("center")), length1(r.required("size")));
            if (!g) {
                // Names the valid glyphs in the message, so a misspelling can be put right from
                // the error alone.
                std::string known;
                for (const auto& n : glyphNames()) known += (known.empty() ? "" : ", ") + n;
                nameF.fail("unknown glyph \"" + name + "\" (known: " + known + ")");
            }
            return g;
        }
        if (kind == "text") {
            Field textF = r.required("text");
            std::string text = textF.string();
            if (text.empty()) textF.fail("empty text");
            TextStyle style;
            Vec2 c = point(r.required("center"));
            style.height = length1(r.required("height"));
            style.stroke = static_cast<float>(r.required("stroke").positive(style.height));
            if (auto v = r.optional("spacing"))
                style.spacing = static_cast<float>(v->number(-style.height, 4.0 * style.height));
            if (auto v = r.optional("italic")) style.italic = static_cast<float>(v->number(-30.0, 30.0));
            // makeText reports the character it could not draw through this, for the message
            // below.
            char bad = 0;
            auto shape = makeText(text, c, style, &bad);
            if (!shape) textF.fail(std::string("the stroke font has no character '") + bad + "'");
            return shape;
        }
        kindField.fail("unknown op \"" + kind +
                       "\" (fill, rect, circle, ellipse, egg, ring, line, polygon, star, splat, glyph, text, use)");
    }

    Vec2 point(const Field& f) {
        auto v = f.numbers(2, -16384.0, 16384.0);
        return {static_cast<float>(v[0]), static_cast<float>(v[1])};
    }
    Vec2 size(const Field& f) {
        auto items = f.array(2, 2);
        return {static_cast<float>(items[0].positive(16384.0)), static_cast<float>(items[1].positive(16384.0))};
    }
    float length1(const Field& f) { return static_cast<float>(f.positive(16384.0)); }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads one pair of digits per round into ch, where alpha stays 1 if the text has no fourth
    // pair. For "#FF8000", i is 0, 2 and 4 and gives 1, 128 / 255 = 0.502 and 0. The result is
    // premultiplied.
    Color parseHex(const Field& f, const std::string& text) {
        if (text.size() != 7 && text.size() != 9) f.fail("colour \"" + text + "\" is not #RRGGBB or #RRGGBBAA");
        float ch[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) f.fail("colour \"" + text + "\" has a character that is not hexadecimal");
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return premultiply(ch[0], ch[1], ch[2], ch[3]);
    }

    // "#RRGGBB", "#RRGGBBAA", "transparent", a palette name, each optionally "@alpha".
    Color parseColor(const Field& f) {
        std::string text = f.string();
        float alpha = 1.0f;
        auto at = text.find('@');
        if (at != std::string::npos) {
            std::string a = text.substr(at + 1);
            char* end = nullptr;
            double v = std::strtod(a.c_str(), &end);
            // An empty part needs its own test, since strtod would turn it into 0 with nothing
            // left over. The range is tested in the negated form so that "nan" is rejected as
            // well.
            if (a.empty() || *end != '\0' || !(v >= 0.0 && v <= 1.0))
                f.fail("colour \"" + text + "\": the part after @ must be an opacity from 0 to 1");
            alpha = static_cast<float>(v);
            text = text.substr(0, at);
        }
        Color c;
        if (text == "transparent")
            c = {};
        else if (!text.empty() && text[0] == '#')
            c = parseHex(f, text);
        else {
            auto it = palette_.find(text);
            if (it == palette_.end()) f.fail("unknown colour \"" + text + "\" (not in /palette)");
            c = it->second;
        }
        return scaled(c, alpha);
    }

    std::vector<Stop> parseStops(const Field& f) {
        std::vector<Stop> stops;
        for (const Field& s : f.array(2)) {
            auto items = s.array(2, 2);
            float t = static_cast<float>(items[0].number(0.0, 1.0));
            // Equal positions pass on purpose of the comparison: they are how a recipe writes a
            // hard step. sampleStops needs the order checked here.
            if (!stops.empty() && t < stops.back().t) items[0].fail("stops must be in increasing order");
            stops.push_back({t, parseColor(items[1])});
        }
        return stops;
    }

    std::unique_ptr<Paint> parsePaint(const Field& f) {
        // A plain string is a solid colour; an object with a "type" is a gradient. Gradient points
        // are in the same coordinates as the shape, so they turn and scale with it.
        if (f.json().is_string()) return std::make_unique<SolidPaint>(parseColor(f));
        ObjectReader r(f);
        Field typeF = r.required("type");
        std::string type = typeF.string();
        std::unique_ptr<Paint> paint;
        if (type == "linear") {
            Vec2 from = point(r.required("from"));
            Vec2 to = point(r.required("to"));
            paint = std::make_unique<LinearPaint>(from, to, parseStops(r.required("stops")));
        } else if (type == "radial") {
            Vec2 c = point(r.required("center"));
            float radius = length1(r.required("radius"));
            paint = std::make_unique<RadialPaint>(c, radius, parseStops(r.required("stops")));
        } else if (type == "angular") {
            Vec2 c = point(r.required("center"));
            float start = 0.0f;
            if (auto v = r.optional("start")) start = static_cast<float>(v->number(-360.0, 360.0));
            paint = std::make_unique<AngularPaint>(c, start, parseStops(r.required("stops")));
        } else {
            typeF.fail("unknown paint type \"" + type + "\" (linear, radial, angular)");
        }
        r.done();
        return paint;
    }

    std::string file_;
    Json root_;
    std::map<std::string, Color> palette_;
    std::map<std::string, StateStyle> states_;
    std::map<std::string, MacroDef> macros_;
};

// Distances are in pixels, negative inside the shape. The edge becomes a ramp one pixel wide: 1 at
// -0.5, one half on the edge itself and 0 at 0.5.
float edgeCoverage(float d) { return clamp01(0.5f - d); }

// Coverage of a shadow edge blurred over +-blur pixels (smoothstep profile).
float softCoverage(float d, float blur) {
    // Below half a pixel the blur would be narrower than the ordinary antialiased edge, and at 0
    // the next line would divide by zero. For blur 6 and d = 3, t is 3 / 12 = 0.25 and the
    // coverage 0.156.
    if (blur < 0.5f) return edgeCoverage(d);
    float t = clamp01((blur - d) / (2.0f * blur));
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

std::vector<TextureRecipe> loadTextureRecipes(const std::string& file) { return TextureParser(file).parse(); }

// Pixels are premultiplied RGBA floats, row by row, and start fully transparent.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0f) {}

// Blends one premultiplied colour, already scaled by its coverage, into pixel i. The index is not
// checked, so callers clip to the canvas first.
void Canvas::composite(std::size_t i, const Color& s, Blend blend) {
    float* d = &px_[i * 4];
    switch (blend) {
    case Blend::Over: {
        float k = 1.0f - s.a;
        d[0] = s.r + d[0] * k;
        d[1] = s.g + d[1] * k;
        d[2] = s.b + d[2] * k;
        d[3] = s.a + d[3] * k;
        break;
    }
    case Blend::Atop: {
        // The pixel's alpha is left alone and the source is weighted by it, so paint lands only
        // where something was drawn before: at da = 0 the pixel stays empty.
        float k = 1.0f - s.a, da = d[3];
        d[0] = s.r * da + d[0] * k;
        d[1] = s.g * da + d[1] * k;
        d[2] = s.b * da + d[2] * k;
        break;
    }
    case Blend::Erase: {
        // Takes away colour and alpha in the same proportion, which keeps the pixel premultiplied.
        // The source's own colour plays no part.
        float k = 1.0f - s.a;
        for (int c = 0; c < 4; ++c) d[c] *= k;
        break;
    }
    }
}

// Works backwards: each pixel centre is mapped into the shape's coordinates, where distance and
// paint are evaluated, and the distance is multiplied by the scale to get pixels again. That needs
// a transform with the same scale in all directions, as the rotations, moves and single-number
// scales used here are; stretching one axis would make edges and outlines uneven.
void Canvas::draw(const DrawOp& op, const Affine& view) {
    Affine m = op.toCanvas.then(view);
    Affine inv = m.inverse();
    float s = m.lengthScale();

    if (!op.shape) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Vec2 q = inv.apply(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                Color c = scaled(op.fill->at(q), op.alpha);
                if (op.blend == Blend::Erase) c = {0, 0, 0, c.a};
                composite(static_cast<std::size_t>(y) * width_ + x, c, op.blend);
            }
        return;
    }

    float outline = op.outline ? op.outlineWidth * s : 0.0f;
    // The offset is scaled but not rotated, so a shadow falls the same way however its shape is
    // turned.
    Vec2 shadowOffset = op.shadowOffset * s;
    float blur = op.shadowBlur * s;
    // Two spare pixels leave room for the antialiased edge, which reaches half a pixel outside the
    // shape. Anything outside this box is never visited, so an effect that reaches further has to
    // widen it.
    Box area = m.apply(op.shape->bounds()).expanded(outline + 2.0f);
    if (op.shadow) {
        Box sh{area.x0 + shadowOffset.x, area.y0 + shadowOffset.y, area.x1 + shadowOffset.x, area.y1 + shadowOffset.y};
        area = area.united(sh.expanded(blur));
    }
    // Clipped to the canvas, with x1 and y1 exclusive. A shape wholly outside gives a start not
    // below its end, and the loops do nothing.
    int x0 = std::max(0, static_cast<int>(std::floor(area.x0)));
    int y0 = std::max(0, static_cast<int>(std::floor(area.y0)));
    int x1 = std::min(width_, static_cast<int>(std::ceil(area.x1)) + 1);
    int y1 = std::min(height_, static_cast<int>(std::ceil(area.y1)) + 1);

    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            std::size_t i = static_cast<std::size_t>(y) * width_ + x;
            if (op.shadow) {
                // Moving the sample point back by the offset moves the shadow forward. Subtracting
                // the outline makes the shadow that of the shape with its outline.
                float ds = op.shape->distance(inv.apply(p - shadowOffset)) * s - outline;
                float cov = softCoverage(ds, blur) * op.alpha;
                if (cov > 0.0f)
                    composite(i, scaled(op.shadowColor, cov), op.blend == Blend::Atop ? Blend::Atop : Blend::Over);
            }
            Vec2 q = inv.apply(p);
            float d = op.shape->distance(q) * s;
            if (op.outline) {
                // Under a fill the outline is the whole grown shape, so no seam shows between the
                // two; alone it is only the band outside the shape.
                float cov = edgeCoverage(d - outline);
                // For a width of 4, a point 2 pixels outside gets 1 - 0 = 1, and one 3 pixels
                // inside gets 1 - 1 = 0.
                if (!op.fill) cov = std::max(0.0f, cov - edgeCoverage(d));
                // Alpha is applied to shadow, outline and fill one by one, not to the finished
                // operation, so at an alpha below 1 the outline shows through the fill above it.
                cov *= op.alpha;
                if (cov > 0.0f) composite(i, scaled(op.outline->at(q), cov), op.blend);
            }
            if (op.fill) {
                float cov = edgeCoverage(d) * op.alpha;
                if (cov > 0.0f) {
                    Color c = scaled(op.fill->at(q), cov);
                    if (op.blend == Blend::Erase) c = {0, 0, 0, c.a};
                    composite(i, c, op.blend);
                }
            }
        }
    }
}

// Draws a finished image into the rectangle at x, y of size w by h, over what is there. w and h
// are divisors and must be above zero.
void Canvas::blit(const Image& image, float x, float y, float w, float h) {
    // Each target pixel averages a 4 x 4 grid of bilinear taps of its footprint.
    float sx = static_cast<float>(image.width) / w, sy = static_cast<float>(image.height) / h;
    // Image holds straight alpha, so it is premultiplied before any averaging; otherwise the
    // colour of transparent pixels would leak into the edges. Clamping the coordinates repeats the
    // border pixels for taps that reach half a pixel past them.
    auto fetch = [&](int ix, int iy) {
        ix = std::clamp(ix, 0, image.width - 1);
        iy = std::clamp(iy, 0, image.height - 1);
        const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(iy) * image.width + ix) * 4];
        float a = p[3] / 255.0f;
        return Color{p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
    };
    int tx0 = std::max(0, static_cast<int>(std::floor(x))), ty0 = std::max(0, static_cast<int>(std::floor(y)));
    int tx1 = std::min(width_, static_cast<int>(std::ceil(x + w))),
        ty1 = std::min(height_, static_cast<int>(std::ceil(y + h)));
    for (int py = ty0; py < ty1; ++py)
        for (int pxl = tx0; pxl < tx1; ++pxl) {
            Color sum;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    // The half subtracted at the end puts whole numbers at source pixel centres.
                    // Drawing 64 pixels into a width of 16 gives sx = 4, and the four taps of the
                    // first target pixel land on u = 0, 1, 2 and 3, one on each source pixel.
                    float u = ((static_cast<float>(pxl) + (static_cast<float>(i) + 0.5f) / 4.0f) - x) * sx - 0.5f;
                    float v = ((static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / 4.0f) - y) * sy - 0.5f;
                    // Missed taps add nothing, yet the sum is still divided by 16. With x = 0.5,
                    // half the taps of the first column miss and it comes out at half opacity, so
                    // the image's border is antialiased.
                    if (u < -0.5f || v < -0.5f || u > static_cast<float>(image.width) - 0.5f ||
                        v > static_cast<float>(image.height) - 0.5f)
                        continue;
                    int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
                    float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
                    Color top = lerp(fetch(iu, iv), fetch(iu + 1, iv), fu);
                    Color bottom = lerp(fetch(iu, iv + 1), fetch(iu + 1, iv + 1), fu);
                    Color c = lerp(top, bottom, fv);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            composite(static_cast<std::size_t>(py) * width_ + pxl, scaled(sum, 1.0f / 16.0f), Blend::Over);
        }
}

// Recolours the finished picture. Saturation and shade are linear, so they can work on
// premultiplied values directly. Saturation 0 turns opaque (0.8, 0.4, 0.2) into grey 0.497, and
// values above 1 push colours away from that grey.
void Canvas::applyState(const StateStyle& st) {
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        float* p = &px_[i];
        float lum = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
        for (int c = 0; c < 3; ++c) {
            float v = (lum + (p[c] - lum) * st.saturation) * st.shade;
            // Limited by alpha, not by 1, as a premultiplied component cannot be larger. This has
            // to come before alpha is scaled below, while p[3] is still the value the colour
            // belongs to.
            p[c] = std::clamp(v, 0.0f, p[3]);
        }
        for (int c = 0; c < 4; ++c) p[c] *= st.alpha;
    }
}

// Converts to 8-bit straight alpha by dividing the colour by its alpha. Pixels whose alpha rounds
// to 0 get no colour of their own, which also avoids dividing by zero; the passes below give those
// near visible ones a colour.
Image Canvas::toImage() const {
    Image img;
    img.width = width_;
    img.height = height_;
    std::size_t n = static_cast<std::size_t>(width_) * height_;
    img.rgba.resize(n * 4);
    std::vector<bool> known(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float* p = &px_[i * 4];
        float a = clamp01(p[3]);
        auto a8 = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        img.rgba[i * 4 + 3] = a8;
        known[i] = a8 > 0;
        for (int c = 0; c < 3; ++c) {
            float v = a8 > 0 ? clamp01(p[c] / a) : 0.0f;
            img.rgba[i * 4 + c] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
        }
    }
    // Bleed colour a few pixels into the transparent area, one ring per pass.
    for (int pass = 0; pass < 4; ++pass) {
        // New pixels are marked as known only after the whole pass. Marking them at once would let
        // colour run along the scan direction, right and down, instead of growing by one ring.
        // Their alpha stays 0, so the picture looks the same, but filtering a scaled texture no
        // longer mixes black into its edges.
        std::vector<std::size_t> filled;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                std::size_t i = static_cast<std::size_t>(y) * width_ + x;
                if (known[i]) continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        std::size_t j = static_cast<std::size_t>(ny) * width_ + nx;
                        if (!known[j]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += img.rgba[j * 4 + c];
                        ++count;
                    }
                if (count == 0) continue;
                // Adding count / 2 rounds to the nearest value: a sum of 10 over 4 neighbours
                // gives 12 / 4 = 3.
                for (int c = 0; c < 3; ++c)
                    img.rgba[i * 4 + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
                filled.push_back(i);
            }
        // Nothing was filled because no empty pixel has a known neighbour: the image is either
        // full or entirely transparent, and further passes would change nothing.
        if (filled.empty()) break;
        for (std::size_t i : filled) known[i] = true;
    }
    return img;
}

// A null state gives the plain texture. A state's scale and offset go into the view, so the shapes
// are drawn afresh at the new size instead of being resampled, while its colour changes wait for
// applyState, after the last operation.
Image renderTexture(const TextureRecipe& recipe, const StateStyle* state) {
    Canvas canvas(recipe.width, recipe.height);
    Affine view;
    if (state) {
        Vec2 centre{static_cast<float>(recipe.width) * 0.5f, static_cast<float>(recipe.height) * 0.5f};
        // The offset follows the scaling and so stays in canvas pixels. On a 200 wide canvas a
        // scale of 0.95 moves the left edge from 0 to 5 before the offset is added.
        view = Affine::scaleAbout(centre, state->scale).then(Affine::translate(state->offset));
    }
    for (const DrawOp& op : recipe.ops) canvas.draw(op, view);
    if (state) canvas.applyState(*state);
    return canvas.toImage();
}

// Redraws the operations at the icon's size, so edges keep their one-pixel ramp at each size. A
// 512 wide recipe at size 64 is drawn with scale 0.125, which shrinks outlines, shadows and blurs
// too.
Image renderIcon(const TextureRecipe& recipe, int size) {
    Canvas canvas(size, size);
    const float scale = static_cast<float>(size) / static_cast<float>(recipe.width);
    const Affine view{scale, 0, 0, scale, 0, 0};
    for (const DrawOp& op : recipe.ops) canvas.draw(op, view);
    return canvas.toImage();
}

namespace {

// PNG stores its integers with the highest byte first.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes length, type, data and checksum. As PNG defines it, the length counts the data alone,
// while the checksum covers the type and the data. The type must have at least four characters.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // An index and not a pointer, since the inserts below may move the vector's storage.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. For 10, 20
// and 12 the target is 18, so b wins. Ties must go to a, then b, then c, because PNG decoders
// repeat the same choice to undo the filter.
int paethPredictor(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Each row under the filter whose bytes sum smallest as signed values, the usual choice that
// leaves the most for deflate to find.
std::vector<std::uint8_t> filterRows(const std::vector<std::uint8_t>& pixels, int width, int height, int bpp) {
    const std::size_t stride = static_cast<std::size_t>(width) * bpp;
    std::vector<std::uint8_t> out, row(stride), best;
    out.reserve((stride + 1) * static_cast<std::size_t>(height));
    // PNG treats the missing row above the first one as zeros; the tests on x below do the same
    // for pixels left of the row.
    const std::vector<std::uint8_t> zeros(stride, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* cur = &pixels[static_cast<std::size_t>(y) * stride];
        const std::uint8_t* up = y > 0 ? cur - stride : zeros.data();
        long bestCost = -1;
        std::uint8_t bestType = 0;
        // The loop counter is the PNG filter number itself and is written in front of the row, so
        // the order of the five cases cannot change. Predictions come from the unfiltered pixels,
        // which a decoder has restored by the time it needs them.
        for (std::uint8_t type = 0; type < 5; ++type) {
            long cost = 0;
            for (std::size_t x = 0; x < stride; ++x) {
                const int a = x >= static_cast<std::size_t>(bpp) ? cur[x - bpp] : 0;
                const int b = up[x];
                const int c = x >= static_cast<std::size_t>(bpp) ? up[x - bpp] : 0;
                const int predicted = type == 0   ? 0
                                      : type == 1 ? a
                                      : type == 2 ? b
                                      : type == 3 ? (a + b) / 2
                                                  : paethPredictor(a, b, c);
                // The difference wraps modulo 256, as PNG expects: 5 - 10 is stored as 251, and
                // the next line counts it as 256 - 251 = 5.
                row[x] = static_cast<std::uint8_t>(cur[x] - predicted);
                cost += row[x] < 128 ? row[x] : 256 - row[x];
            }
            // bestCost is -1 until the first filter has been tried. The strict comparison leaves
            // ties with the lower filter number.
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestType = type;
                best = row;
            }
        }
        out.push_back(bestType);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> encodePng(const Image& image) {
    // The smallest colour type that holds every pixel exactly: grey, grey and alpha, RGB or RGBA.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // Colours of fully transparent pixels count too, so the colour that toImage bled outward can
    // decide between grey and RGB.
    bool opaque = true, grey = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        opaque = opaque && p[3] == 255;
        grey = grey && p[0] == p[1] && p[1] == p[2];
    }
    // Bytes per pixel, which filterRows also uses as the distance to the left neighbour. A white
    // picture with soft edges is grey but not opaque and takes 2 bytes instead of 4.
    const int bpp = grey ? (opaque ? 1 : 2) : (opaque ? 3 : 4);
    const std::uint8_t colourType = grey ? (opaque ? 0 : 4) : (opaque ? 2 : 6);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(count * bpp);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        if (grey) {
            pixels.push_back(p[0]);
        } else {
            pixels.insert(pixels.end(), p, p + 3);
        }
        if (!opaque) pixels.push_back(p[3]);
    }
    const std::vector<std::uint8_t> filtered = filterRows(pixels, image.width, image.height, bpp);

    // libdeflate's strongest level: a third smaller than a quick encoder, still fast.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
    if (!compressor) throw std::runtime_error("PNG encoding failed: no compressor");
    // The bound is the largest size the compressor can produce for this input, so the result fits;
    // the buffer is cut to the real size further down.
    std::vector<std::uint8_t> deflated(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    const std::size_t size =
        libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), deflated.data(), deflated.size());
    // Freed before the result is tested, so the throw on the next line does not leak it.
    libdeflate_free_compressor(compressor);
    if (size == 0) throw std::runtime_error("PNG encoding failed");
    deflated.resize(size);

    // The eight bytes every PNG file starts with.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, colourType, 0, 0, 0}); // 8 bits, deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", deflated);
    putChunk(out, "IEND", {});
    return out;
}

} // namespace assetgen
