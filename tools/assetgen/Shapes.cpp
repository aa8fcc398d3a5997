// Signed-distance primitives and combinators used by the texture painter.
#include "Shapes.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace assetgen {

namespace {

// Turns geometric parameters into trees of Shape objects that answer a signed distance for a
// point. The make functions build the leaves and move child shapes into the combinators, which own
// them and derive their own answer from the children's answers. Composite queries run top down: a
// combinator passes the point on, moved into the child's space if it is transformed, and merges
// what returns. Union also relies on the bounds, so a box that is too small can make it skip a
// part that matters. Random supplies the numbers for the splat layout and keeps its sequence in a
// single state word.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg = kPi / 180.0f;

// Takes half extents, not a full size: half {5, 5} gives a box 10 wide.
Box boxOf(Vec2 center, Vec2 half) {
    return {center.x - half.x, center.y - half.y, center.x + half.x, center.y + half.y};
}

// The neutral start value for united(): its minimums are the largest float and its maximums the
// lowest, so the first point merged in replaces all four sides. Starting from a zero box instead
// would drag the origin into the bounds.
Box emptyBox() {
    float inf = std::numeric_limits<float>::max();
    return {inf, inf, -inf, -inf};
}

class Circle final : public Shape {
public:
    Circle(Vec2 c, float r) : c_(c), r_(r) {}
    float distance(Vec2 p) const override { return length(p - c_) - r_; }
    Box bounds() const override { return boxOf(c_, {r_, r_}); }

private:
    Vec2 c_;
    float r_;
};

class Ellipse final : public Shape {
public:
    Ellipse(Vec2 c, Vec2 r) : c_(c), r_(r) {}
    float distance(Vec2 p) const override {
        // Gradient-normalised implicit distance: exact on the curve, close near it.
        Vec2 q = p - c_;
        // k0 is 1 on the curve, below 1 inside and above 1 outside; k1 relates to the gradient
        // length and turns that ratio back into pixels.
        float k0 = length({q.x / r_.x, q.y / r_.y});
        float k1 = length({q.x / (r_.x * r_.x), q.y / (r_.y * r_.y)});
        // At the centre k1 is 0 and the division has no meaning, so the answer there is the
        // shorter radius, negated.
        if (k1 < 1e-12f) return -std::min(r_.x, r_.y);
        return k0 * (k0 - 1.0f) / k1;
    }
    Box bounds() const override { return boxOf(c_, r_); }

private:
    Vec2 c_, r_;
};

class RoundRect final : public Shape {
public:
    RoundRect(Vec2 c, Vec2 size, float r) : c_(c), half_(size * 0.5f), r_(r) {}
    float distance(Vec2 p) const override {
        Vec2 q = p - c_;
        // e measures p against the rectangle shrunk by the corner radius; taking r_ off at the end
        // grows it back with round corners. With half size 20 x 10 and radius 4, a point 24 right
        // of the centre gives e = (8, -6), so 8 + 0 - 4 = 4 pixels outside. The centre gives (-16,
        // -6), so 0 - 6 - 4 = -10.
        Vec2 e{std::fabs(q.x) - (half_.x - r_), std::fabs(q.y) - (half_.y - r_)};
        Vec2 outside{std::max(e.x, 0.0f), std::max(e.y, 0.0f)};
        return length(outside) + std::min(std::max(e.x, e.y), 0.0f) - r_;
    }
    Box bounds() const override { return boxOf(c_, half_); }

private:
    Vec2 c_, half_;
    float r_;
};

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float bb = dot(ba, ba);
    // h is where p projects onto the segment, 0 at a and 1 at b; clamping makes points beyond an
    // end measure to that end. Coinciding ends give bb = 0, and h = 0 then treats the segment as a
    // point instead of dividing by zero.
    float h = bb > 0.0f ? std::clamp(dot(pa, ba) / bb, 0.0f, 1.0f) : 0.0f;
    return length(pa - ba * h);
}

class Polyline final : public Shape {
public:
    Polyline(std::vector<Vec2> pts, float width) : pts_(std::move(pts)), r_(width * 0.5f) {
        // The body works on pts_ because the parameter has already been moved from. The box is
        // taken round the centre line first and then widened by half the line width.
        box_ = emptyBox();
        for (Vec2 p : pts_) box_ = box_.united({p.x, p.y, p.x, p.y});
        box_ = box_.expanded(r_);
    }
    // Subtracting the half width from the distance to the nearest segment is what makes the caps
    // and joins round.
    float distance(Vec2 p) const override {
        float best = std::numeric_limits<float>::max();
        // One point has no segment, so the loop below would never run; it is drawn as a round dot
        // instead.
        if (pts_.size() == 1) return length(p - pts_[0]) - r_;
        for (std::size_t i = 0; i + 1 < pts_.size(); ++i)
            best = std::min(best, segmentDistance(p, pts_[i], pts_[i + 1]));
        return best - r_;
    }
    Box bounds() const override { return box_; }

private:
    std::vector<Vec2> pts_;
    float r_;
    Box box_;
};

class Polygon final : public Shape {
public:
    // Needs at least one vertex, because distance() reads v_[0] unconditionally. The outline
    // closes itself, so the first point need not be repeated.
    explicit Polygon(std::vector<Vec2> v) : v_(std::move(v)) {
        box_ = emptyBox();
        for (Vec2 p : v_) box_ = box_.united({p.x, p.y, p.x, p.y});
    }
    float distance(Vec2 p) const override {
        // Exact signed distance to a simple polygon; the sign comes from the crossing count.
        float d = dot(p - v_[0], p - v_[0]);
        // s flips at each edge crossed by a horizontal line through p, starting from outside; an
        // odd number of flips leaves it negative, meaning inside.
        float s = 1.0f;
        std::size_t n = v_.size();
        // j trails i by one and starts at the last vertex, so the first pass handles the closing
        // edge.
        for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            Vec2 e = v_[j] - v_[i];
            Vec2 w = p - v_[i];
            float ee = dot(e, e);
            // b runs from the nearest point of the edge to p. Repeated vertices give an edge of
            // length zero, and the test on ee avoids dividing by it.
            Vec2 b = w - e * (ee > 0.0f ? std::clamp(dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
            // d stays squared through the loop, so a single square root at the end is enough.
            d = std::min(d, dot(b, b));
            // One comparison includes its vertex and the other excludes it, so a line passing
            // exactly through a vertex shared by two edges does not count it twice.
            bool c1 = p.y >= v_[i].y, c2 = p.y<v_[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    }
    Box bounds() const override { return box_; }

private:
    std::vector<Vec2> v_;
    Box box_;
};

class Ring final : public Shape {
public:
    // The angles may run past 360, since only the span and the end directions are derived from
    // them. From 350 to 380 is a 30 degree arc across 12 o'clock.
    Ring(Vec2 c, float r, float w, float from, float to) : c_(c), r_(r), hw_(w * 0.5f), from_(from) {
        span_ = to - from;
        // The small tolerance lets a span that rounding left just under 360 still count as closed;
        // otherwise caps would be considered at the seam.
        full_ = span_ >= 360.0f - 1e-4f;
        end0_ = c_ + clockDirection(from) * r_;
        end1_ = c_ + clockDirection(to) * r_;
    }
    float distance(Vec2 p) const override {
        Vec2 q = p - c_;
        float band = std::fabs(length(q) - r_) - hw_;
        if (full_) return band;
        // t is how far clockwise p lies from the start of the arc. With from 350 and to 380, a
        // point at 10 degrees gives 10 - 350 + 720 = 380, which wraps to 20 and is within the span
        // of 30. Adding 720 keeps the fmod argument from going negative for start angles up to
        // 720.
        float t = std::fmod(clockAngle(q) - from_ + 720.0f, 360.0f);
        if (t <= span_) return band;
        // Past the ends the nearest part is one of the round caps, a circle of half the band width
        // centred on an end point.
        return std::min(length(p - end0_), length(p - end1_)) - hw_;
    }
    Box bounds() const override { return boxOf(c_, {r_ + hw_, r_ + hw_}); }

private:
    Vec2 c_;
    float r_, hw_, from_, span_;
    bool full_;
    Vec2 end0_, end1_;
};

class Egg final : public Shape {
public:
    // The upper half gets 56 percent of the height, so the widest line sits below the centre. At
    // height 100 the split is 56 and 44, and the equator lies 6 below c.y.
    Egg(Vec2 c, Vec2 size) : c_(c), size_(size) {
        top_ = size.y * 0.56f;
        bottom_ = size.y - top_;
        equator_ = c.y - size.y * 0.5f + top_;
    }
    float distance(Vec2 p) const override {
        // Two half ellipses share the equator and the horizontal radius, so the outline meets
        // without a step there.
        float ry = p.y < equator_ ? top_ : bottom_;
        return Ellipse({c_.x, equator_}, {size_.x * 0.5f, ry}).distance(p);
    }
    Box bounds() const override { return boxOf(c_, size_ * 0.5f); }

private:
    Vec2 c_, size_;
    float top_, bottom_, equator_;
};

// A circle whose radius wobbles with the angle: r(θ) = R (1 + Σ a_k sin(kθ + φ_k)).
class Blob final : public Shape {
public:
    Blob(Vec2 c, float r, float wobble, Random& rng) : c_(c), r_(r) {
        // Waves start at three per turn, and each faster one is weaker through the division by k -
        // 2. The amplitude is drawn before the phase, so changing the order of draws changes the
        // outline.
        for (int k = 3; k <= 7; ++k) {
            amp_.push_back(wobble * rng.range(0.4f, 1.0f) / static_cast<float>(k - 2));
            phase_.push_back(rng.range(0.0f, 2.0f * kPi));
        }
        float maxAmp = 0.0f;
        for (float a : amp_) maxAmp += a;
        // Assumes the peaks of all waves coincide, which gives a radius the outline cannot exceed
        // for a non-negative wobble.
        extent_ = r_ * (1.0f + maxAmp);
    }
    float distance(Vec2 p) const override {
        Vec2 q = p - c_;
        float rho = length(q);
        float th = std::atan2(q.y, q.x);
        float rad = 1.0f, slope = 0.0f;
        for (std::size_t i = 0; i < amp_.size(); ++i) {
            // Index 0 holds the wave with k = 3, matching the order in which the constructor
            // filled the lists.
            float k = static_cast<float>(i + 3);
            rad += amp_[i] * std::sin(k * th + phase_[i]);
            slope += amp_[i] * k * std::cos(k * th + phase_[i]);
        }
        rad *= r_;
        slope *= r_;
        // rho - rad is measured along the ray from the centre and overstates the distance where
        // the rim is steep; dividing by the gradient length corrects that. The lower limit on rho
        // squared prevents a division by zero at the centre.
        float g = std::sqrt(1.0f + (slope * slope) / std::max(rho * rho, 1e-6f));
        return (rho - rad) / g;
    }
    Box bounds() const override { return boxOf(c_, {extent_, extent_}); }

private:
    Vec2 c_;
    float r_;
    float extent_ = 0.0f;
    std::vector<float> amp_, phase_;
};

class Gear final : public Shape {
public:
    Gear(Vec2 c, float body, float toothLen, float toothW, int teeth, float hole)
        : c_(c), body_(body), toothLen_(toothLen), toothW_(toothW), teeth_(teeth), hole_(hole) {}
    float distance(Vec2 p) const override {
        Vec2 q = p - c_;
        float rho = length(q);
        float sector = 2.0f * kPi / static_cast<float>(teeth_);
        float a = std::atan2(q.y, q.x);
        // Folds the angle into the sector centred on a tooth, so one tooth on the x axis stands
        // for all of them. With 8 teeth a sector is 45 degrees, and 50 degrees folds to 5. The
        // added 4 pi keeps the fmod argument positive.
        float local = std::fmod(a + sector * 0.5f + 4.0f * kPi, sector) - sector * 0.5f;
        Vec2 t{rho * std::cos(local), rho * std::sin(local)};
        float r = toothW_ * 0.3f;
        // The tooth reaches from body_ - 2r to body_ + toothLen_, so its rounded inner corners are
        // sunk into the body. RoundRect is built directly, without makeRoundRect's limit; r at 0.3
        // of the tooth width fits within half of it.
        RoundRect tooth({body_ + toothLen_ * 0.5f - r, 0.0f}, {toothLen_ + 2.0f * r, toothW_}, r);
        float d = std::min(rho - body_, tooth.distance(t));
        // Cuts the hole: hole_ - rho is positive inside it and wins the max there.
        return std::max(d, hole_ - rho);
    }
    Box bounds() const override {
        float e = body_ + toothLen_;
        return boxOf(c_, {e, e});
    }

private:
    Vec2 c_;
    float body_, toothLen_, toothW_;
    int teeth_;
    float hole_;
};

class Union final : public Shape {
public:
    // Boxes are stored once per part, at the same index, so distance() can test them without
    // virtual calls. With no parts the box stays empty and the distance is the largest float.
    explicit Union(std::vector<ShapePtr> parts) : parts_(std::move(parts)) {
        box_ = emptyBox();
        for (const auto& s : parts_) {
            boxes_.push_back(s->bounds());
            box_ = box_.united(boxes_.back());
        }
    }
    float distance(Vec2 p) const override {
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            // Outside a part's box the part is at least the box distance away, so a box farther
            // than the best distance so far cannot hold anything nearer.
            float boxDistance = boxes_[i].distance(p);
            // The first test matters once best is negative: a part whose box holds p has box
            // distance 0, which is >= best, yet p may lie deeper in that part.
            if (boxDistance > 0.0f && boxDistance >= best) continue;
            best = std::min(best, parts_[i]->distance(p));
        }
        return best;
    }
    Box bounds() const override { return box_; }

private:
    std::vector<ShapePtr> parts_;
    std::vector<Box> boxes_;
    Box box_;
};

class Subtract final : public Shape {
public:
    Subtract(ShapePtr a, ShapePtr b) : a_(std::move(a)), b_(std::move(b)) {}
    // Negating the cut swaps its inside and outside, so p must be inside the shape and outside the
    // cut. At -5 in the shape and -2 in the cut the result is max(-5, 2) = 2, outside.
    float distance(Vec2 p) const override { return std::max(a_->distance(p), -b_->distance(p)); }
    Box bounds() const override { return a_->bounds(); }

private:
    ShapePtr a_, b_;
};

class Intersect final : public Shape {
public:
    Intersect(ShapePtr a, ShapePtr b) : a_(std::move(a)), b_(std::move(b)) {}
    float distance(Vec2 p) const override { return std::max(a_->distance(p), b_->distance(p)); }
    Box bounds() const override {
        Box x = a_->bounds(), y = b_->bounds();
        return {std::max(x.x0, y.x0), std::max(x.y0, y.y0), std::min(x.x1, y.x1), std::min(x.y1, y.y1)};
    }

private:
    ShapePtr a_, b_;
};

class Inflate final : public Shape {
public:
    Inflate(ShapePtr s, float by) : s_(std::move(s)), by_(by) {}
    float distance(Vec2 p) const override { return s_->distance(p) - by_; }
    // A negative by_ leaves the box as it was, which is larger than needed but still encloses the
    // shrunken shape.
    Box bounds() const override { return s_->bounds().expanded(std::max(by_, 0.0f)); }

private:
    ShapePtr s_;
    float by_;
};

class Transformed final : public Shape {
public:
    // The map must be invertible, because queries travel backwards through it into the child's
    // space.
    Transformed(ShapePtr s, const Affine& map) : s_(std::move(s)), map_(map), inv_(map.inverse()) {
        scale_ = map.lengthScale();
    }
    // The child answers in its own units, and scale_ converts back. Under a scale of 2, a point 10
    // pixels away is 5 away for the child, and 5 * 2 = 10. For a shear, one factor cannot fit
    // every direction, so the result is approximate.
    float distance(Vec2 p) const override { return s_->distance(inv_.apply(p)) * scale_; }
    Box bounds() const override { return map_.apply(s_->bounds()); }

private:
    ShapePtr s_;
    Affine map_, inv_;
    float scale_;
};

} // namespace

// 0 degrees gives (0, -1), up on screen, and 90 gives (1, 0), right.
Vec2 clockDirection(float degrees) { return {std::sin(degrees * kDeg), -std::cos(degrees * kDeg)}; }

float clockAngle(Vec2 d) {
    // The swapped arguments put zero at 12 o'clock. Pointing left, (-1, 0) yields -90, which
    // becomes 270.
    float a = std::atan2(d.x, -d.y) / kDeg;
    return a < 0.0f ? a + 360.0f : a;
}

Box Box::united(const Box& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

float Box::distance(Vec2 p) const {
    float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
    float dy = std::max({y0 - p.y, 0.0f, p.y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

// The translation cancels the pivot's own movement: pivot * s + pivot * (1 - s) is the pivot
// again.
Affine Affine::scaleAbout(Vec2 pivot, float s) { return {s, 0, 0, s, pivot.x * (1 - s), pivot.y * (1 - s)}; }

Affine Affine::rotateAbout(Vec2 pivot, float degreesClockwise) {
    // In y-down coordinates a positive angle in the usual matrix turns clockwise on screen.
    float cs = std::cos(degreesClockwise * kDeg), sn = std::sin(degreesClockwise * kDeg);
    Affine r{cs, sn, -sn, cs, 0, 0};
    // r has no translation yet, so moved shows where a turn about the origin takes the pivot; the
    // difference then brings it back.
    Vec2 moved = r.apply(pivot);
    r.tx = pivot.x - moved.x;
    r.ty = pivot.y - moved.y;
    return r;
}

Affine Affine::shearXAbout(Vec2 pivot, float degrees) {
    float k = std::tan(degrees * kDeg);
    return {1, 0, -k, 1, k * pivot.y, 0};
}

// This map runs first and n second, and the order matters: a shift by 10 followed by doubling
// takes x = 1 to 22, the reverse to 12.
Affine Affine::then(const Affine& n) const {
    return {n.a * a + n.c * b, n.b * a + n.d * b,          n.a * c + n.c * d,
            n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

Affine Affine::inverse() const {
    // A determinant of 0, as from a scale of 0, has no inverse, and the divisions below rely on it
    // being nonzero.
    float det = a * d - b * c;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Maps all four corners, because after a turn or shear any of them may be the extreme one. The
// result encloses the mapped box and can be looser than the shape inside.
Box Affine::apply(const Box& box) const {
    Box out = emptyBox();
    for (Vec2 p : {Vec2{box.x0, box.y0}, Vec2{box.x1, box.y0}, Vec2{box.x0, box.y1}, Vec2{box.x1, box.y1}}) {
        Vec2 q = apply(p);
        out = out.united({q.x, q.y, q.x, q.y});
    }
    return out;
}

ShapePtr makeCircle(Vec2 center, float radius) { return std::make_unique<Circle>(center, radius); }
ShapePtr makeEllipse(Vec2 center, Vec2 radii) { return std::make_unique<Ellipse>(center, radii); }
ShapePtr makeRoundRect(Vec2 center, Vec2 size, float r) {
    // Limits the radius to half the shorter side, so the inner rectangle RoundRect measures from
    // cannot get a negative size. A 40 x 20 box with r = 15 gets 10.
    return std::make_unique<RoundRect>(center, size, std::min({r, size.x * 0.5f, size.y * 0.5f}));
}
ShapePtr makePolyline(const std::vector<Vec2>& points, float width) {
    return std::make_unique<Polyline>(points, width);
}
ShapePtr makePolygon(std::vector<Vec2> points) { return std::make_unique<Polygon>(std::move(points)); }
ShapePtr makeRing(Vec2 center, float radius, float width, float fromDeg, float toDeg) {
    return std::make_unique<Ring>(center, radius, width, fromDeg, toDeg);
}
ShapePtr makeEgg(Vec2 center, Vec2 size) { return std::make_unique<Egg>(center, size); }

ShapePtr makeStar(Vec2 center, float outer, float inner, int points, float rotationDeg) {
    std::vector<Vec2> v;
    // Tips and notches alternate, beginning with a tip at rotationDeg. Five points make ten
    // vertices 36 degrees apart.
    for (int i = 0; i < points * 2; ++i) {
        float r = (i % 2 == 0) ? outer : inner;
        v.push_back(center +
                    clockDirection(rotationDeg + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * r);
    }
    return makePolygon(std::move(v));
}

ShapePtr makeSplat(Vec2 center, float radius, float wobble, int droplets, std::uint32_t seed) {
    Random rng(seed);
    std::vector<ShapePtr> parts;
    // The blob and the droplets draw from the same generator, so adding or removing a draw here
    // shifts every later value of the layout.
    parts.push_back(std::make_unique<Blob>(center, radius * 0.78f, wobble, rng));
    for (int i = 0; i < droplets; ++i) {
        float angle = (360.0f * static_cast<float>(i) + rng.range(-25.0f, 25.0f)) / static_cast<float>(droplets);
        Vec2 dir = clockDirection(angle);
        float r = radius * rng.range(0.05f, 0.1f);
        if (i % 3 == 0) {
            // A finger of liquid reaching out of the rim, ending in a round drop.
            Vec2 to = center + dir * (radius * rng.range(0.88f, 1.08f));
            // Starts at half the radius, within the blob's nominal 0.78, so the finger joins the
            // body. Its half width is 0.9r against a drop radius of 1.15r, which leaves the drop
            // visibly thicker.
            parts.push_back(makePolyline({center + dir * (radius * 0.5f), to}, r * 1.8f));
            parts.push_back(makeCircle(to, r * 1.15f));
        } else {
            parts.push_back(makeCircle(center + dir * (radius * rng.range(0.95f, 1.25f)), r * rng.range(0.6f, 1.1f)));
        }
    }
    return makeUnion(std::move(parts));
}

ShapePtr makeGear(Vec2 center, float bodyRadius, float toothLength, float toothWidth, int teeth, float holeRadius) {
    return std::make_unique<Gear>(center, bodyRadius, toothLength, toothWidth, teeth, holeRadius);
}

ShapePtr makeUnion(std::vector<ShapePtr> parts) { return std::make_unique<Union>(std::move(parts)); }
ShapePtr makeSubtract(ShapePtr shape, ShapePtr cut) {
    return std::make_unique<Subtract>(std::move(shape), std::move(cut));
}
ShapePtr makeIntersect(ShapePtr shape, ShapePtr mask) {
    return std::make_unique<Intersect>(std::move(shape), std::move(mask));
}
ShapePtr makeInflate(ShapePtr shape, float by) { return std::make_unique<Inflate>(std::move(shape), by); }
ShapePtr makeTransformed(ShapePtr shape, const Affine& map) {
    return std::make_unique<Transformed>(std::move(shape), map);
}

Random::Random(std::uint32_t seed) {
    // splitmix-style mixing so that nearby seeds give unrelated sequences; never zero.
    std::uint32_t z = seed + 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    // Zero must be avoided because the xorshift steps in next() would map it to zero forever. From
    // any other state they cannot reach zero.
    state_ = z ? z : 0x6D2B79F5u;
}

std::uint32_t Random::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 /
// 16777216. Converting all 32 bits could round up to 1.
float Random::uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
float Random::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

} // namespace assetgen
