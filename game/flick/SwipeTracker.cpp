// The shared swipe state machine: the frame's pointer path, tested point by point.
#include "game/flick/SwipeTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace gd {

using engine::Vector3;

namespace {
Vector3 at(engine::Vector2 p) { return {p.x, p.y, 0.0f}; }
} // namespace

void SwipeTracker::run(const Fields& f, const Rules& rules, const OnFlick& onFlick) {
    if (!engine::Camera::main()) return;
    const auto& events = engine::Input::pointerEvents();
    if (events.empty()) {
        if (f.state == ACTIVE) walkTo(f, rules, onFlick, engine::Input::mousePosition());
        return;
    }
    for (const engine::PointerSample& e : events) {
        if (e.phase == engine::PointerPhase::Down) {
            if (f.state == IDLE) {
                f.state = ACTIVE;
                if (!rules.measureFromTouch) f.start = at(e.position);
            }
            // A press starts the path afresh: nothing lies between it and where the finger was.
            last_ = at(e.position);
            test(f, rules, onFlick, last_);
            continue;
        }
        if (f.state != ACTIVE) continue;
        walkTo(f, rules, onFlick, at(e.position));
        if (e.phase == engine::PointerPhase::Up && f.state == ACTIVE) release(f, rules, onFlick, e.cancelled);
    }
}

void SwipeTracker::walkTo(const Fields& f, const Rules& rules, const OnFlick& onFlick, Vector3 to) {
    const Vector3 from = last_;
    const float step = std::max(1.0f, kPathStep * static_cast<float>(engine::Screen::height()));
    const int n = std::max(1, static_cast<int>(std::ceil(Vector3::distance(from, to) / step)));
    for (int i = 1; i <= n && f.state == ACTIVE; ++i) {
        last_ = i == n ? to : from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
        test(f, rules, onFlick, last_);
    }
}

void SwipeTracker::test(const Fields& f, const Rules& rules, const OnFlick& onFlick, Vector3 point) {
    engine::Camera* cam = engine::Camera::main();
    f.current = point;
    f.ray = cam->screenPointToRay(point);
    const bool overSomething = engine::Physics::raycast(f.ray, f.hit) && f.hit.collider;
    if (overSomething && rules.isTarget(f.hit) && !(rules.measureFromTouch && f.touching)) {
        f.touching = true;
        f.touched = engine::Ref<engine::GameObject>(f.hit.gameObject);
        if (rules.measureFromTouch) f.start = point;
        touchScreen_ = point;
        if (f.touchScreen) *f.touchScreen = point;
    }
    if (!f.touching || (point - f.start).sqrMagnitude() < rules.swipeDistance * rules.swipeDistance) return;
    // Still on the target (or over nothing): the flick waits until the finger has left it.
    if (!overSomething || rules.holdsBack(f.hit)) return;
    Flick flick{f.touched.get(), f.hit.point, touchScreen_, point};
    if (rules.manyPerSwipe) {
        f.touching = false;
        f.start = Vector3::zero();
    } else {
        rules.reset();
    }
    onFlick(flick);
}

void SwipeTracker::release(const Fields& f, const Rules& rules, const OnFlick& onFlick, bool cancelled) {
    const bool due = rules.releaseFlicks && !cancelled && f.touching &&
                     (f.current - f.start).sqrMagnitude() >= rules.swipeDistance * rules.swipeDistance;
    Flick flick{f.touched.get(), {}, touchScreen_, f.current};
    bool found = false;
    if (due) {
        // Released over the target after a full swipe: it goes toward the surface the finger
        // would have reached next, the first thing behind it that does not hold the flick back.
        for (const engine::RaycastHit& h : engine::Physics::raycastAll(f.ray)) {
            if (!h.collider || rules.holdsBack(h)) continue;
            flick.worldPoint = h.point;
            found = true;
            break;
        }
    }
    rules.reset();
    if (found) onFlick(flick);
}

} // namespace gd
