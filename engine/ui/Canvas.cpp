// Canvas traversal in drawing order, hit testing and the press queries.
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Every constructed element, in no particular order. Main thread only.
std::vector<CanvasElement*>& liveElements() {
    static std::vector<CanvasElement*> all;
    return all;
}

// Where an element comes in hierarchy order: its root's creation order, then (1, child index)
// for each step down, then (0, component index), so an object's own elements sort before its
// children's and siblings in child order.
void appendOrderKey(const CanvasElement& e, std::vector<unsigned long long>& key) {
    const GameObject& g = e.gameObject();
    std::size_t start = key.size();
    const auto& comps = g.components();
    std::size_t ci = 0;
    while (ci < comps.size() && comps[ci].get() != &e) ++ci;
    key.push_back(ci);
    key.push_back(0);
    const Transform* t = &g.transform();
    for (const Transform* p = t->parent(); p; t = p, p = p->parent()) {
        const auto& kids = p->children();
        key.push_back(static_cast<unsigned long long>(std::find(kids.begin(), kids.end(), t) - kids.begin()));
        key.push_back(1);
    }
    key.push_back(t->gameObject().creationOrder());
    std::reverse(key.begin() + static_cast<std::ptrdiff_t>(start), key.end());
}

UISystem* currentUI() { return Engine::hasCurrent() ? Engine::current().system<UISystem>() : nullptr; }

} // namespace

CanvasElement::CanvasElement() { liveElements().push_back(this); }

CanvasElement::~CanvasElement() { std::erase(liveElements(), this); }

Rect CanvasElement::screenRect() const { return screenRect(Screen::width(), Screen::height()); }

namespace Canvas {

std::vector<CanvasElement*> elementsInDrawOrder() {
    std::vector<CanvasElement*> out;
    if (!Engine::hasCurrent()) return out;
    Engine& engine = Engine::current();
    struct Keyed {
        std::size_t begin, end; // the element's key in `keys`
        CanvasElement* element;
    };
    std::vector<unsigned long long> keys;
    std::vector<Keyed> shown;
    for (CanvasElement* e : liveElements()) {
        if (!e->isActiveAndEnabled()) continue;
        const Scene* s = &e->gameObject().scene();
        if (s != &engine.activeScene() && s != &engine.persistentScene()) continue;
        std::size_t begin = keys.size();
        appendOrderKey(*e, keys);
        shown.push_back({begin, keys.size(), e});
    }
    std::sort(shown.begin(), shown.end(), [&](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(
            keys.begin() + static_cast<std::ptrdiff_t>(a.begin), keys.begin() + static_cast<std::ptrdiff_t>(a.end),
            keys.begin() + static_cast<std::ptrdiff_t>(b.begin), keys.begin() + static_cast<std::ptrdiff_t>(b.end));
    });
    out.reserve(shown.size());
    for (const Keyed& k : shown) out.push_back(k.element);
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
