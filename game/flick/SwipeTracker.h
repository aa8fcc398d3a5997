// SwipeTracker: the swipe state machine shared by the flick inputs and the power-up collector.
// It walks every pointer event of the frame in arrival order and tests the whole path under
// the finger with the main camera's ray, so a swipe that fits inside one frame still crosses
// what it crossed; it reports each flick to its owner.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ray.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class GameObject;
}

namespace gd {

enum _flickStates { IDLE = 0, ACTIVE = 1 };

class SwipeTracker {
public:
    // The swipe's state lives in its owner's own fields; the tracker reads and writes them
    // through these references, so the owner's ResetValues and its fields stay the truth.
    struct Fields {
        _flickStates& state;
        engine::Vector3& start;   // pixels: the press point, or where the target was first touched
        engine::Vector3& current; // pixels: the last point of the path tested
        bool& touching;           // a target has been touched (since the press, or since the last flick)
        engine::Ref<engine::GameObject>& touched; // the target touched
        engine::Ray& ray;                         // the ray of the last point tested
        engine::RaycastHit& hit;                  // its hit
        engine::Vector3* touchScreen = nullptr;   // pixels: where the path last passed over the target
    };

    struct Rules {
        float swipeDistance = 0;       // pixels the finger must travel before it can flick
        bool measureFromTouch = false; // from the first touch of the target (else from the press)
        bool manyPerSwipe = false;     // the swipe goes on after a flick (else it ends)
        bool releaseFlicks = true;     // a release on the target after the swipe distance flicks it
        // The hit is the target (a bird, the icon).
        std::function<bool(const engine::RaycastHit&)> isTarget;
        // With the finger over this the flick waits: it has not left the target yet.
        std::function<bool(const engine::RaycastHit&)> holdsBack;
        // Ends the swipe: the owner's ResetValues.
        std::function<void()> reset;
    };

    struct Flick {
        engine::GameObject* target = nullptr; // the target touched (may be gone: check)
        engine::Vector3 worldPoint;           // the surface under the finger beyond the target
        engine::Vector3 touchScreen;          // pixels: where the path last passed over it
        engine::Vector3 pointer;              // pixels: the finger at the flick
    };
    using OnFlick = std::function<void(const Flick&)>;

    // Points tested between two samples are no further apart than this share of the screen
    // height.
    static constexpr float kPathStep = 0.01f;

    // Runs this frame's pointer events (Input::pointerEvents) through the swipe; in a frame
    // without events, the resting pointer is tested again (the birds move under it). With
    // releaseFlicks, a release over the target after the swipe distance flicks it toward the
    // surface behind it; any other release ends the swipe.
    // Without a main camera nothing happens.
    void run(const Fields& f, const Rules& rules, const OnFlick& onFlick);

private:
    void walkTo(const Fields& f, const Rules& rules, const OnFlick& onFlick, engine::Vector3 to);
    void test(const Fields& f, const Rules& rules, const OnFlick& onFlick, engine::Vector3 point);
    void release(const Fields& f, const Rules& rules, const OnFlick& onFlick, bool cancelled);

    engine::Vector3 last_;        // the last point tested in this swipe
    engine::Vector3 touchScreen_; // where the path last passed over the target
};

} // namespace gd
