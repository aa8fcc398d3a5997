// The developer overlay on Dear ImGui: frame profile, scene tree with registry fields, physics
// lines over the 3D view, and the log.
#include "engine/overlay/DevOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace engine {

// The window must already have its GL context, since both backends attach to it. They also store
// their data in the ImGui context, so that is created first here and destroyed last in the
// destructor. The shader version line has to match the kind of context, GLES or desktop GL.
DevOverlay::DevOverlay(Window& window) : window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written beside the game
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    ImGui_ImplSDL2_InitForOpenGL(window_.sdlWindow(), window_.glContext());
    ImGui_ImplOpenGL3_Init(window_.gles() ? "#version 300 es" : "#version 330 core");
}

DevOverlay::~DevOverlay() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Returns true when the overlay keeps the event and the game should not see it. F1 is kept for
// both press and release, even while the overlay is closed, so the game never gets half of a key
// stroke.
bool DevOverlay::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F1) {
        // Key repeat is ignored, or holding F1 down would flip the overlay open and shut.
        if (!e.key.repeat) open_ = !open_;
        overlayPressed_ = false;
        return true;
    }
    if (e.type == SDL_KEYUP && e.key.keysym.scancode == SDL_SCANCODE_F1) return true;
    if (!open_) return false;
    // ImGui gets the event even when the game gets it too. The WantCapture flags read below are
    // worked out in NewFrame, so they reflect the last frame drawn.
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    // A press belongs to whoever got its button-down, up to its release, so neither side is
    // left with a button held.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        overlayPressed_ = io.WantCaptureMouse;
        gamePressed_ = !overlayPressed_;
        return overlayPressed_;
    case SDL_MOUSEBUTTONUP: {
        bool mine = overlayPressed_;
        overlayPressed_ = gamePressed_ = false;
        return mine;
    }
    case SDL_MOUSEMOTION:
    // A drag begun in the game stays with the game while it crosses a panel, and one begun on a
    // panel stays with the overlay after leaving it.
    case SDL_MOUSEWHEEL: return overlayPressed_ || (io.WantCaptureMouse && !gamePressed_);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    default: return false; // window, focus and touch events always reach the game
    }
}

// Adds the engine's last profiled frame to the plots. order_ is rebuilt each time, so the panel
// lists the entries of that frame in their order, while history_ keeps the samples of a name that
// is absent for a while.
void DevOverlay::recordProfile() {
    if (!Engine::hasCurrent()) return;
    const FrameProfile& p = Engine::current().lastFrameProfile();
    auto push = [](std::deque<float>& d, float v) {
        d.push_back(v);
        // One sample goes in and at most one comes out, so each plot levels off at kHistory
        // values.
        if (d.size() > kHistory) d.pop_front();
    };
    push(totals_, p.totalMs);
    order_.clear();
    for (const FrameProfile::Entry& e : p.entries) {
        order_.push_back(e.name);
        push(history_[e.name], e.ms);
    }
}

// Runs once the frame's GUI is over. The profiling switch is set before the early return, so
// closing the overlay also turns profiling off. The scene must be drawn before the ImGui data is
// rendered, or it would cover the panels.
void DevOverlay::endGUI() {
    // The engine profiles its frames only while the overlay shows them.
    if (Engine::hasCurrent()) Engine::current().setProfiling(open_);
    if (!open_) return;
    recordProfile();
    // The overlay draws into the frame: it is drawn now even when the screen under it settled.
    if (RenderSystem* render = Engine::hasCurrent() ? Engine::current().system<RenderSystem>() : nullptr)
        render->drawFrameNow();
    // Both backends go before ImGui::NewFrame, which uses the display size and input they supply.
    // All drawing calls must then fall between NewFrame and Render.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    drawProfile();
    drawScene();
    drawLog();
    // Comes after drawProfile, so ticking the checkbox there shows the lines in the same frame.
    if (showColliders_) drawPhysics();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::drawProfile() {
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({380, 430}, ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, yet End is still required; the other panels
    // follow the same rule.
    if (!ImGui::Begin("Frame (F1 closes)")) {
        ImGui::End();
        return;
    }
    // PlotLines reads one contiguous array, which a deque does not offer, so the samples are
    // copied.
    std::vector<float> v(totals_.begin(), totals_.end());
    float last = v.empty() ? 0.0f : v.back();
    float worst = v.empty() ? 0.0f : *std::max_element(v.begin(), v.end());
    char label[96];
    std::snprintf(label, sizeof label, "CPU %.2f ms (worst %.2f)", last, worst);
    const float width = ImGui::GetContentRegionAvail().x;
    // The scale reaches at least 16.7 and grows with the worst sample: a worst of 8 leaves it at
    // 16.7, one of 40 stretches it to 40. The "##" prefix gives the plot an id without visible
    // text.
    ImGui::PlotLines("##total", v.data(), static_cast<int>(v.size()), 0, label, 0.0f, std::max(16.7f, worst),
                     {width, 60});
    ImGui::Checkbox("colliders and contacts", &showColliders_);
    ImGui::Separator();
    for (const std::string& name : order_) {
        // recordProfile filled history_ for every name in order_, so this lookup finds an existing
        // entry.
        const std::deque<float>& d = history_[name];
        std::vector<float> h(d.begin(), d.end());
        float peak = h.empty() ? 0.0f : *std::max_element(h.begin(), h.end());
        std::snprintf(label, sizeof label, "%-16s %6.3f ms", name.c_str(), h.empty() ? 0.0f : h.back());
        ImGui::PlotLines(("##" + name).c_str(), h.data(), static_cast<int>(h.size()), 0, label, 0.0f,
                         std::max(1.0f, peak), {width, 26});
    }
    ImGui::End();
}

namespace {

// One registered field: an editor for the kinds a person tunes live, the type name otherwise.
void drawField(const FieldInfo& f, Component& c) {
    void* p = f.address ? f.address(c) : nullptr;
    const char* n = f.name.c_str();
    if (!p) {
        ImGui::TextDisabled("%s: %s", n, f.typeName.c_str());
    } else if (f.type == typeid(bool)) {
        ImGui::Checkbox(n, static_cast<bool*>(p));
    } else if (f.type == typeid(std::int32_t)) {
        ImGui::InputInt(n, static_cast<int*>(p));
    } else if (f.type == typeid(float)) {
        ImGui::DragFloat(n, static_cast<float*>(p), 0.01f);
    } else if (f.type == typeid(std::string)) {
        ImGui::InputText(n, static_cast<std::string*>(p));
    } else if (f.type == typeid(Vector2)) {
        ImGui::DragFloat2(n, &static_cast<Vector2*>(p)->x, 0.01f);
    } else if (f.type == typeid(Vector3)) {
        ImGui::DragFloat3(n, &static_cast<Vector3*>(p)->x, 0.01f);
    } else if (f.type == typeid(Vector4)) {
        ImGui::DragFloat4(n, &static_cast<Vector4*>(p)->x, 0.01f);
    } else if (f.type == typeid(Color)) {
        ImGui::ColorEdit4(n, &static_cast<Color*>(p)->r);
    } else if (f.type == typeid(Ref<GameObject>)) {
        // A reference is shown by its target's name and cannot be edited here.
        GameObject* target = static_cast<Ref<GameObject>*>(p)->get();
        ImGui::Text("%s: %s", n, target ? target->name().c_str() : "(none)");
    } else {
        ImGui::TextDisabled("%s: %s", n, f.typeName.c_str());
    }
}

} // namespace

// Draws one object and, through recursion, everything below it. The object's address serves as the
// id, so objects with equal names keep separate open states even though each node is labelled
// "##node". PopID runs whether or not the node is open, TreePop only when it is.
void DevOverlay::drawObject(GameObject& object) {
    ImGui::PushID(&object);
    Transform& t = object.transform();
    // An object with neither children nor components becomes a leaf, which has no arrow and always
    // counts as open, so its own settings still show.
    const bool open =
        ImGui::TreeNodeEx("##node", t.childCount() || !object.components().empty() ? 0 : ImGuiTreeNodeFlags_Leaf,
                          "%s%s", object.name().c_str(), object.activeSelf() ? "" : " (inactive)");
    if (open) {
        bool active = object.activeSelf();
        if (ImGui::Checkbox("active", &active)) object.setActive(active);
        // The widgets work on copies, and a setter runs only when its widget reports a change.
        // Merely showing an object therefore never writes its transform back, which for the
        // rotation could alter it through the conversion to Euler angles.
        Vector3 pos = t.localPosition(), euler = t.localEulerAngles(), scale = t.localScale();
        if (ImGui::DragFloat3("position", &pos.x, 0.01f)) t.setLocalPosition(pos);
        if (ImGui::DragFloat3("rotation", &euler.x, 0.5f)) t.setLocalEulerAngles(euler);
        if (ImGui::DragFloat3("scale", &scale.x, 0.01f)) t.setLocalScale(scale);
        for (const auto& c : object.components()) {
            const TypeInfo* type = c->typeInfo();
            // Components without registered type information are left out of the tree.
            if (!type) continue;
            ImGui::PushID(c.get());
            if (ImGui::TreeNode("##component", "%s", type->name.c_str())) {
                bool enabled = c->enabled();
                if (ImGui::Checkbox("enabled", &enabled)) c->setEnabled(enabled);
                for (const FieldInfo& f : type->fields) drawField(f, *c);
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        for (Transform* child : t.children()) drawObject(child->gameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// With a display 1280 wide and 720 high the panel starts at x 850 and is 700 high, leaving a
// margin of 10. FirstUseEver lets the user move it afterwards.
void DevOverlay::drawScene() {
    ImGui::SetNextWindowPos({ImGui::GetIO().DisplaySize.x - 430, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, ImGui::GetIO().DisplaySize.y - 20}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Scene")) {
        ImGui::End();
        return;
    }
    if (Engine::hasCurrent()) {
        // The roots are gathered first and drawn after the walk, so an edit such as setActive
        // never happens inside forEachObject.
        std::vector<GameObject*> roots;
        Engine::current().forEachObject([&roots](GameObject& o) {
            if (!o.transform().parent()) roots.push_back(&o);
        });
        ImGui::TextDisabled("%s: %zu root objects%s", Engine::current().activeScene().name().c_str(), roots.size(),
                            readOnly_ ? " (read-only while recording)" : "");
        // While readOnly_ is set the tree's widgets are greyed and take no input. The call is made
        // either way, because EndDisabled needs its partner.
        ImGui::BeginDisabled(readOnly_);
        ImGui::PushItemWidth(ImGui::GetWindowWidth() * 0.42f); // room for the field names
        for (GameObject* o : roots) drawObject(*o);
        ImGui::PopItemWidth();
        ImGui::EndDisabled();
    }
    ImGui::End();
}

void DevOverlay::drawPhysics() {
    PhysicsWorld* world = PhysicsWorld::find();
    Camera* cam = Camera::main();
    if (!world || !cam) return;
    std::vector<PhysicsWorld::DebugLine> lines;
    world->debugLines(lines);
    // Camera pixels (origin bottom-left) to the overlay's window points (origin top-left).
    int drawW = 0, drawH = 0, winW = 0, winH = 0;
    SDL_GL_GetDrawableSize(window_.sdlWindow(), &drawW, &drawH);
    SDL_GetWindowSize(window_.sdlWindow(), &winW, &winH);
    // Turns drawable pixels into window points, which differ on high-density displays. With a
    // drawable of 2560x1440 and a window of 1280x720 both factors are 0.5, so camera point (1000,
    // 1040) lands at (500, 200). A zero size falls back to 1 to avoid dividing by zero.
    const float sx = drawW > 0 ? static_cast<float>(winW) / static_cast<float>(drawW) : 1.0f;
    const float sy = drawH > 0 ? static_cast<float>(winH) / static_cast<float>(drawH) : 1.0f;
    auto toScreen = [&](Vector3 w, ImVec2& out) {
        Vector3 s = cam->worldToScreenPoint(w);
        out = {s.x * sx, (static_cast<float>(drawH) - s.y) * sy};
        return s.z > 0.01f;
    };
    // The background list lies over the finished 3D frame but beneath the overlay's own windows.
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    for (const PhysicsWorld::DebugLine& l : lines) {
        ImVec2 a, b;
        // A line is dropped whole when either end fails the depth test; it is not clipped.
        if (!toScreen(l.from, a) || !toScreen(l.to, b)) continue;
        if (l.contact) {
            draw->AddLine(a, b, IM_COL32(255, 60, 40, 255), 2.0f);
            // The dot marks the end where the contact line starts.
            draw->AddCircleFilled(a, 4.0f, IM_COL32(255, 60, 40, 255));
        } else {
            draw->AddLine(a, b, IM_COL32(60, 255, 120, 170), 1.0f);
        }
    }
}

// Sits at the lower left: with a display height of 720 the panel spans y 490 to 710.
void DevOverlay::drawLog() {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos({10, size.y - 230}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({size.x * 0.6f, 220}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Log")) {
        ImGui::End();
        return;
    }
    for (const LogLine& line : Log::recentLines()) {
        ImVec4 colour = line.level == LogLevel::Error     ? ImVec4(1.0f, 0.4f, 0.4f, 1.0f)
                        : line.level == LogLevel::Warning ? ImVec4(1.0f, 0.85f, 0.3f, 1.0f)
                                                          : ImVec4(0.85f, 0.85f, 0.85f, 1.0f);
        // The text is passed as an argument, so a percent sign in a log line is printed as it is.
        ImGui::TextColored(colour, "%s", line.text.c_str());
    }
    // Follows new lines only while the view is within 20 of the end, so someone who has scrolled
    // up to read is not pulled back down.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 20) ImGui::SetScrollHereY(1.0f);
    ImGui::End();
}

} // namespace engine
