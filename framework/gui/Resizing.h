// Resolution scaling: the design resolution (ResizingDefaultSizes), the design box fitted to the
// screen (DesignBox, the one model every piece of code that fits things to the screen uses), the
// camera viewport fitted to the design aspect (ResizingViewport, on the main camera), and the
// scaled copies of designed rectangles kept by ResizingGUIText and ResizingGUITexture. Main
// thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/ScreenSize.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace gd {

// The design resolution in pixels. One instance is published; Instance() makes one on a
// persistent object "ResizingDefaultSizes" when none exists.
class ResizingDefaultSizes : public engine::Component {
public:
    static void describe(engine::Describe<ResizingDefaultSizes>& d);

    // The published instance (empty once destroyed, e.g. with its engine).
    static inline engine::ContextRef<ResizingDefaultSizes> instance;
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

// How a placement along one axis follows the screen: in the design box (Fitted), kept at its
// distance from the box's low or high edge but measured from the screen's edge (Low, High), or
// over the whole screen as if the screen were the box (Screen).
enum class BoxHold { Fitted, Low, High, Screen };
struct BoxHolds {
    BoxHold x = BoxHold::Fitted, y = BoxHold::Fitted;
};

// Where the design box lies on a screen: the largest box of the design aspect that fits, centred
// (full height with room at the sides on relatively wider screens, full width with room at top
// and bottom on the others). The 3D view keeps this framing and shows more of the world around
// it; menus are placed in it; the HUD anchors to the screen's edges at the box's scale.
//
// The box for menus and the HUD (forSafeArea, current) fits the safe area rather than the whole
// screen, and may be drawn larger than it fits: a screen whose smallest button or text would come
// out smaller than a finger needs asks for a minimum ratio, which the box takes as long as the
// screen's content (its share of the box's width and height) still fits the safe area. A box
// larger than the screen is centred on it like any other; its content stays inside.
struct DesignBox {
    engine::Vector4 rect{0, 0, 1, 1}; // x, y, width, height as fractions of the screen
    engine::Vector4 safe{0, 0, 1, 1}; // the safe area, the same way
    float ratio = 1;                  // screen pixels per design pixel
    bool isTooWide = false;           // relatively wider than the design: room at the sides
    float designWidth = 735;          // design pixels
    float designHeight = 550;
    float screenWidth = 735; // pixels of the screen it was made for
    float screenHeight = 550;

    // For a whole screen of w x h pixels and a design of dw x dh pixels (all above 0).
    static DesignBox forScreen(float w, float h, float dw, float dh);
    // For the safe area of such a screen, at least `minimumRatio` where `content` (the shares of
    // the box's width and height the screen's items take) still fits.
    static DesignBox forSafeArea(float w, float h, float dw, float dh, engine::ScreenInsets insets,
                                 float minimumRatio = 0, engine::Vector2 content = {1, 1});
    // For the current Screen's safe area and the published design size
    // (ResizingDefaultSizes::Instance()).
    static DesignBox current(float minimumRatio = 0, engine::Vector2 content = {1, 1});

    // Holds of an item at design position p: Low below the centre, High above it, Fitted on it.
    static BoxHolds edgeHolds(engine::Vector3 designPosition);
    // A design position (fractions of the box, 0..1, origin bottom-left) as screen fractions, and
    // back; z is kept. Low and High are measured from the safe area's edges, Screen over the whole
    // screen.
    engine::Vector3 toScreen(engine::Vector3 p, BoxHolds h = {}) const;
    engine::Vector3 fromScreen(engine::Vector3 p, BoxHolds h = {}) const;
    // A design size (fractions of the box) as fractions of the screen, and back.
    engine::Vector2 sizeToScreen(engine::Vector2 s, BoxHolds h = {}) const;
    engine::Vector2 sizeFromScreen(engine::Vector2 s, BoxHolds h = {}) const;

    // Screen pixels per pixel of a length designed for a screen `referenceWidth` pixels wide
    // (font sizes designed at 1920, swipe lengths at 480): screen width / referenceWidth.
    float widthScale(float referenceWidth) const { return screenWidth / referenceWidth; }
    float screenAspect() const { return screenWidth / screenHeight; }
};

// Fits its camera's viewport rectangle to the design aspect every frame and publishes the
// scale factor between the screen and the design resolution.
class ResizingViewport : public engine::Component {
public:
    static void describe(engine::Describe<ResizingViewport>& d);

    // Published when it starts; the GUI items initialise only while it exists.
    static inline engine::ContextRef<ResizingViewport> instance;

    // The viewport last computed: x, y, width, height as fractions of the screen.
    engine::Vector4 tempRect{0, 0, 1, 1};
    float ratio = 1;        // screen pixels per design pixel
    bool isTooWide = false; // the screen is relatively wider than the design (pillarbox)

    void start() override;
    void update() override;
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
