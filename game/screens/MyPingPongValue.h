// MyPingPongValue: makes its object's canvas image pulse by moving the image's opacity back and
// forth between minAlpha and maxAlpha, by at most changeSpeed per frame (not scaled by the frame
// time). Red, green and blue stay as they are. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class MyPingPongValue : public engine::Component {
public:
    static void describe(engine::Describe<MyPingPongValue>& d);

    float changeSpeed = 0.0f; // largest opacity change per frame
    float minAlpha = 0.0f;
    float maxAlpha = 1.0f;
    float targetAlpha = 0.0f; // the opacity being moved toward

    void start() override;
    void update() override;
};

} // namespace gd
