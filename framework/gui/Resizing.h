// Resolution scaling: the design resolution (ResizingDefaultSizes), the camera viewport fitted to
// the design aspect with bars on the sides or at top and bottom (ResizingViewport, on the main
// camera), and the scaled copies of designed rectangles kept by ResizingGUIText and
// ResizingGUITexture. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace gd {

// The design resolution in pixels. One instance is published; Instance() makes one on a
// persistent object "ResizingDefaultSizes" when none exists.
class ResizingDefaultSizes : public engine::Component {
public:
    static void describe(engine::Describe<ResizingDefaultSizes>& d);

    // The published instance (empty once destroyed, e.g. with its engine).
    static inline engine::Ref<ResizingDefaultSizes> instance;
    // The published instance, created on demand; survives scene loads.
    static ResizingDefaultSizes* Instance();

    float DefaultResolutionWidth = 735; // pixels
    float DefaultResolutionHeight = 550;

    // The design size to compute with: the fields, or 735 x 550 where a layout gave a value
    // that is not above 0 (logged once).
    float designWidth() const;
    float designHeight() const;

    // Publishes itself.
    void awake() override;

private:
    mutable bool mbWarned = false;
    float checked(float value, float fallback, const char* field) const;
};

// Fits its camera's viewport rectangle to the design aspect every frame and publishes the
// scale factor between the screen and the design resolution.
class ResizingViewport : public engine::Component {
public:
    static void describe(engine::Describe<ResizingViewport>& d);

    // Published when it starts; the GUI items initialise only while it exists.
    static inline engine::Ref<ResizingViewport> instance;

    // The viewport last computed: x, y, width, height as fractions of the screen.
    engine::Vector4 tempRect{0, 0, 1, 1};
    float ratio = 1;        // screen pixels per design pixel
    bool isTooWide = false; // the screen is relatively wider than the design (pillarbox)

    void start() override;
    void update() override;

    // The viewport and ratio for a screen of w x h pixels and a design of dw x dh pixels.
    struct Fit {
        engine::Vector4 rect;
        float ratio;
        bool isTooWide;
    };
    static Fit fit(float w, float h, float dw, float dh);
};

// Keeps tempRect = designed position x ratio for its object's Text (placement stays the
// layout's).
class ResizingGUIText : public engine::Component {
public:
    static void describe(engine::Describe<ResizingGUIText>& d);

    engine::Ref<engine::Text> myText;
    float pi_X = 0, pi_Y = 0, pi_Width = 0, pi_Height = 0;
    engine::Vector2 tempRect;

    void start() override;
    void update() override;
};

// Keeps tempRect = designed rectangle x ratio for its object's Image.
class ResizingGUITexture : public engine::Component {
public:
    static void describe(engine::Describe<ResizingGUITexture>& d);

    engine::Ref<engine::Image> myTexture;
    float pi_X = 0, pi_Y = 0, pi_Width = 0, pi_Height = 0;
    engine::Vector4 tempRect;

    void start() override;
    void update() override;
};

} // namespace gd
