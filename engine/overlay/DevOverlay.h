// The developer overlay: F1 opens it over the running game in a window. Built on Dear ImGui
// (its SDL2 and OpenGL 3 backends). What it shows:
//  - the CPU time of each frame, per system and per stage of the components, as graphs;
//  - the scene tree, with each component's registered fields, live and editable (bool, int,
//    float, text, vectors and colours; other kinds are shown by type);
//  - the physics colliders and the contact points of the last step, drawn over the 3D view;
//  - the last lines of the debug log.
// It takes input only while open, and then only what Dear ImGui asks for (a press on one of its
// panels); everything else reaches the game as usual. Compiled only with GD_DEV_OVERLAY.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

union SDL_Event;

namespace engine {

class Window;
class GameObject;

class DevOverlay final : public EngineSystem {
public:
    // Does not own the window, which must outlive the overlay.
    explicit DevOverlay(Window& window);
    ~DevOverlay() override;
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    // Every window event goes here first; true when the overlay took it (F1, or input over an
    // open overlay's panels) and the game must not see it.
    bool handleEvent(const SDL_Event& event);
    bool isOpen() const { return open_; }
    void setOpen(bool open) { open_ = open; }
    // Shows the fields without letting them be changed (a recorded run, whose replay would
    // otherwise differ).
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Draws over the finished frame (after the canvas and onGUI), before it is presented.
    void endGUI() override;
    std::string name() const override { return "overlay"; }

private:
    void recordProfile();
    void drawProfile();
    void drawScene();
    void drawObject(GameObject& object);
    void drawPhysics();
    void drawLog();

    Window& window_;
    bool open_ = false;
    bool readOnly_ = false;
    bool overlayPressed_ = false; // the pointer went down over a panel and is not up yet
    bool gamePressed_ = false;    // the pointer went down for the game and is not up yet
    bool showColliders_ = true;
    // Frame times (ms) by entry name, the newest last.
    static constexpr std::size_t kHistory = 240;
    std::map<std::string, std::deque<float>> history_;
    std::vector<std::string> order_; // entry names in frame order
    std::deque<float> totals_;
};

} // namespace engine
