// Canvas traversal in drawing order, hit testing and the press queries.
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"

namespace engine {

Rect CanvasElement::screenRect() const { return screenRect(Screen::width(), Screen::height()); }

namespace {

void collect(const GameObject& g, std::vector<CanvasElement*>& out) {
    for (const auto& c : g.components())
        if (auto* e = dynamic_cast<CanvasElement*>(c.get()); e && e->enabled()) out.push_back(e);
    for (const Transform* child : g.transform().children())
        if (child->gameObject().activeSelf()) collect(child->gameObject(), out);
}

UISystem* currentUI() { return Engine::hasCurrent() ? Engine::current().system<UISystem>() : nullptr; }

} // namespace

namespace Canvas {

std::vector<CanvasElement*> elementsInDrawOrder() {
    std::vector<CanvasElement*> out;
    if (!Engine::hasCurrent()) return out;
    std::vector<GameObject*> roots;
    Engine::current().forEachObject([&](GameObject& g) {
        if (!g.transform().parent()) roots.push_back(&g);
    });
    for (GameObject* root : roots)
        if (root->activeInHierarchy()) collect(*root, out);
    return out;
}

CanvasElement* elementAt(Vector2 pixel) {
    const int w = Screen::width(), h = Screen::height();
    std::vector<CanvasElement*> all = elementsInDrawOrder();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->screenRect(w, h).contains(pixel)) return *it;
    return nullptr;
}

bool pressTakenThisFrame() {
    const UISystem* ui = currentUI();
    return ui && ui->pressTakenThisFrame();
}

bool pressHeldByElement() {
    const UISystem* ui = currentUI();
    return ui && ui->pressHeldByElement();
}

} // namespace Canvas

} // namespace engine
