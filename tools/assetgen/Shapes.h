// Signed-distance shapes for the texture painter: each shape answers the signed distance in
// pixels from a point (negative inside), which gives exact anti-aliased edges, outlines and soft
// shadows from one description. Coordinates are pixels with the origin top-left and y down;
// angles are degrees clockwise from 12 o'clock.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace assetgen {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }

// Direction of a clock angle (degrees clockwise from 12 o'clock) in y-down coordinates.
Vec2 clockDirection(float degrees);
// Clock angle of a direction, in [0, 360).
float clockAngle(Vec2 direction);

// Axis-aligned bounds; empty when x0 > x1.
struct Box {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    Box expanded(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    Box united(const Box& o) const;
    // Distance from p to the box (0 inside): a lower bound of the distance to anything in it.
    float distance(Vec2 p) const;
};

// A 2D affine map p -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine scaleAbout(Vec2 pivot, float s);
    static Affine rotateAbout(Vec2 pivot, float degreesClockwise);
    static Affine shearXAbout(Vec2 pivot, float degrees); // italic slant: x += tan * (pivot.y - y)
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine then(const Affine& next) const; // next ∘ this
    Affine inverse() const;
    // How much the map stretches lengths (geometric mean of the axis scales).
    float lengthScale() const { return std::sqrt(std::fabs(a * d - b * c)); }
    Box apply(const Box& box) const;
};

class Shape {
public:
    virtual ~Shape() = default;
    virtual float distance(Vec2 p) const = 0;
    virtual Box bounds() const = 0;
};

using ShapePtr = std::unique_ptr<Shape>;

ShapePtr makeCircle(Vec2 center, float radius);
ShapePtr makeEllipse(Vec2 center, Vec2 radii);
ShapePtr makeRoundRect(Vec2 center, Vec2 size, float cornerRadius);
// A thick line through points with round caps and joins.
ShapePtr makePolyline(const std::vector<Vec2>& points, float width);
ShapePtr makePolygon(std::vector<Vec2> points);
// Ring of mid radius and width; from/to in clock degrees (from == to - 360 for a full ring),
// round caps at the ends of an arc.
ShapePtr makeRing(Vec2 center, float radius, float width, float fromDeg, float toDeg);
// An egg of the given bounding size, pointier at the top.
ShapePtr makeEgg(Vec2 center, Vec2 size);
// A star with `points` tips.
ShapePtr makeStar(Vec2 center, float outer, float inner, int points, float rotationDeg);
// A liquid splat: a wobbly blob with droplets, laid out from the seed.
ShapePtr makeSplat(Vec2 center, float radius, float wobble, int droplets, std::uint32_t seed);
// A cog wheel with a round hole.
ShapePtr makeGear(Vec2 center, float bodyRadius, float toothLength, float toothWidth, int teeth, float holeRadius);

ShapePtr makeUnion(std::vector<ShapePtr> parts);
ShapePtr makeSubtract(ShapePtr shape, ShapePtr cut);
ShapePtr makeIntersect(ShapePtr shape, ShapePtr mask);
// Grows (positive) or shrinks a shape; rounds a polygon's corners.
ShapePtr makeInflate(ShapePtr shape, float by);
// The shape seen through an affine map (shape space -> this shape's space).
ShapePtr makeTransformed(ShapePtr shape, const Affine& map);

// Small deterministic generator for layouts and noise (xorshift32 on a mixed seed).
class Random {
public:
    explicit Random(std::uint32_t seed);
    std::uint32_t next();
    float uniform();                 // [0, 1)
    float range(float lo, float hi); // [lo, hi)

private:
    std::uint32_t state_;
};

} // namespace assetgen
