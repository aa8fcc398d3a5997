// ScoreManager: points under the multiplier, attempt thresholds and pop-ups.
#include "game/session/ScoreManager.h"

#include <algorithm>

#include "engine/core/FieldCodec.h"
#include "engine/core/Layout.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/screens/MyInGameElements.h"
#include "game/session/ImpactFeedback.h"
#include "game/session/MultiplierBadge.h"
#include "game/session/ScoreTextureMovement.h"

namespace gd {

// Keeps the running score and its multiplier, hands out super-flick attempts at score thresholds,
// and creates the score and multiplier pop-ups. Every score change passes through setScore, which
// signals listeners. A pop-up is first instantiated at the hit's pixel, then measured and shifted
// by placePopUp, which searches for a spot clear of the HUD, the feather burst and the pop-ups
// already in the layer. The multiplier both scales added points and selects which templates are
// shown.
void ScoreManager::describe(engine::Describe<ScoreManager>& d) {
    d.field("_IsAndroid", &ScoreManager::_IsAndroid)
        .field("_NormalAndroidGameCenterTexture", &ScoreManager::_NormalAndroidGameCenterTexture)
        .field("_PressedAndroidGameCenterTexture", &ScoreManager::_PressedAndroidGameCenterTexture)
        .field("_normalScoreTexture", &ScoreManager::_normalScoreTexture)
        .field("_doubleScoreTexture", &ScoreManager::_doubleScoreTexture)
        .field("_tripleScoreTexture", &ScoreManager::_tripleScoreTexture)
        .field("_fourScoreTexture", &ScoreManager::_fourScoreTexture)
        .field("_doubleMultiPlier", &ScoreManager::_doubleMultiPlier)
        .field("_tripleMultiPlier", &ScoreManager::_tripleMultiPlier)
        .field("_fourMultiPlier", &ScoreManager::_fourMultiPlier)
        .field("_scoreColor", &ScoreManager::_scoreColor)
        .field("_currentScore", &ScoreManager::_currentScore)
        .field("_mCheckValue", &ScoreManager::_mCheckValue)
        .field("_scoreMultiplier", &ScoreManager::_scoreMultiplier)
        .field("_superFlickManager", &ScoreManager::_superFlickManager)
        .method("Init", &ScoreManager::Init);
}

void ScoreManager::awake() { instance = engine::Ref<ScoreManager>(this); }

void ScoreManager::start() { _bestScore = engine::Preferences::getInt(kBestScoreKey, 0); }

// An unchanged score is not signalled, so a restart at 0 stays silent. The field is set before the
// signal, so listeners already read the new score.
void ScoreManager::setScore(std::int32_t score) {
    if (score == _currentScore) return;
    _currentScore = score;
    scoreChanged.emit(score);
}

void ScoreManager::Init() {
    setScore(0);
    _mCheckValue = 10000.0f;
    _scoreMultiplier = 1;
    _bestScore = engine::Preferences::getInt(kBestScoreKey, 0);
}

// The multiplier applies to the points but not to the bonus: 100 points at x3 with a bonus of 50
// add 350. Listeners of scoreChanged run inside setScore, before the threshold and the float copy
// are updated.
void ScoreManager::AddScore(int _mScoreToAdd, int _mBonusPoints) {
    setScore(_currentScore + _mScoreToAdd * _scoreMultiplier + _mBonusPoints);
    _mTempCurrentScore = static_cast<float>(_currentScore);
    // One call passes at most one threshold: reaching 10000 grants an attempt and moves the next
    // threshold to 20000. The threshold moves on even when no super-flick manager is set.
    if (static_cast<float>(_currentScore) / _mCheckValue >= 1.0f) {
        _mCheckValue += 10000.0f;
        if (_superFlickManager) _superFlickManager->AddAttemptsToUse();
    }
}

void ScoreManager::DisplayScore(engine::Vector3 _mAiHitScreenPosition, bool _mHaveBonus) {
    const std::vector<engine::Template>* set = nullptr;
    switch (_scoreMultiplier) {
    case 1: set = &_normalScoreTexture; break;
    case 2: set = &_doubleScoreTexture; break;
    case 3: set = &_tripleScoreTexture; break;
    case 4: set = &_fourScoreTexture; break;
    default: return;
    }
    std::size_t index = _mHaveBonus ? 1 : 0;
    // A set with too few templates shows no pop-up instead of reading past its end.
    if (index < set->size()) createPopUp((*set)[index], _mAiHitScreenPosition);
}

// Climbs one step per call, 1 to 2 to 3 to 4, whatever value is passed. At 4 it returns without a
// pop-up. The step is taken even when its template is empty, since createPopUp then just returns.
void ScoreManager::SetMultiplier(int /*valueToSet*/, engine::Vector3 _mAiHitScreenPosition) {
    const engine::Template* t = nullptr;
    int next = 0;
    switch (_scoreMultiplier) {
    case 1:
        t = &_doubleMultiPlier;
        next = 2;
        break;
    case 2:
        t = &_tripleMultiPlier;
        next = 3;
        break;
    case 3:
        t = &_fourMultiPlier;
        next = 4;
        break;
    default: return;
    }
    createPopUp(*t, _mAiHitScreenPosition);
    _scoreMultiplier = next;
}

namespace {

// Strict comparisons: rectangles that only share an edge don't overlap, so a pop-up may sit flush
// against a HUD piece.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

void addShown(const engine::GameObject* root, std::vector<engine::Rect>& out) {
    if (!root || !root->activeInHierarchy()) return;
    for (const engine::CanvasElement* e : root->getComponentsInChildren<engine::CanvasElement>()) {
        if (!e->isShown()) continue;
        engine::Rect r = e->screenRect();
        if (!r.empty()) out.push_back(r);
    }
}

// Moves a new pop-up clear of the HUD, of the feather burst just made and of the pop-ups already
// up, keeping the whole of its rise on the screen: the nearest free spot below, above or beside
// where it was made.
void placePopUp(engine::GameObject& popUp) {
    auto* motion = popUp.getComponent<ScoreTextureMovement>();
    if (!motion) return;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    const engine::Rect picture = motion->pictureRect(w, h);
    if (picture.empty()) return;
    // The pixels the pop-up may still climb; a pop-up without a life time gives 0, so only its
    // starting place is checked.
    const float rise = motion->riseLeft(h);
    std::vector<engine::Rect> hud = hudRects();
    // The feathers of the flick that earned it: the pop-up shows beside them, not over them.
    if (const ImpactFeedback* feel = ImpactFeedback::instance.get())
        if (const engine::Rect burst = feel->burstRect(); !burst.empty()) hud.push_back(burst);
    std::vector<engine::Rect> others;
    // Without a layer, pop-ups sit at the scene root and are not compared with each other.
    if (engine::Transform* layer = popUpLayer()) {
        for (engine::Transform* child : layer->children()) {
            auto* m = child->gameObject().getComponent<ScoreTextureMovement>();
            // The new pop-up is already a child of the layer and would otherwise block its own
            // place; those about to be destroyed no longer need room.
            if (!m || &child->gameObject() == &popUp || child->gameObject().destroyPending()) continue;
            engine::Rect r = m->pictureRect(w, h);
            if (!r.empty()) others.push_back(r);
        }
    }
    const float margin = 0.01f * static_cast<float>(h);
    // The top limit leaves room for the rise: on a 1000 px high screen with a margin of 10, a 100
    // px picture rising 200 px starts at 690 at most. The inner std::max keeps the upper bound
    // from falling below the lower one, which std::clamp requires, when the picture is too big for
    // the screen.
    auto clamped = [&](engine::Rect r) {
        r.x = std::clamp(r.x, margin, std::max(margin, static_cast<float>(w) - margin - r.width));
        r.y = std::clamp(r.y, margin, std::max(margin, static_cast<float>(h) - margin - r.height - rise));
        return r;
    };
    // HUD pieces and the burst are tested against the whole path of the rise. Other pop-ups move
    // upwards themselves, so only the present rectangles are compared.
    auto free = [&](const engine::Rect& r) {
        engine::Rect swept = r;
        swept.height += rise;
        for (const auto& o : hud)
            if (overlap(swept, o)) return false;
        for (const auto& o : others)
            if (overlap(r, o)) return false;
        return true;
    };
    const float stepY = picture.height * 0.6f, stepX = picture.width * 1.05f;
    // Used when no candidate is free: the pop-up then stays at its own place, pulled onto the
    // screen, and may overlap something.
    engine::Rect chosen = clamped(picture);
    for (int k = 0; k <= 16; ++k) {
        // Alternates below and above in growing steps: k = 0, 1, 2, 3, 4 gives 0, -1, +1, -2, +2
        // steps, up to 8 either way. A 100 px high picture is thus tried at 0, -60, +60, -120 and
        // so on, each height straight, then right, then left.
        const float dy = (k % 2 ? -1.0f : 1.0f) * static_cast<float>((k + 1) / 2) * stepY;
        bool found = false;
        for (float dx : {0.0f, stepX, -stepX}) {
            // Clamped before the test, so the spot checked is exactly the one used.
            engine::Rect r = clamped({picture.x + dx, picture.y + dy, picture.width, picture.height});
            if (!free(r)) continue;
            chosen = r;
            found = true;
            break;
        }
        if (found) break;
    }
    engine::Vector3 p = popUp.transform().position();
    // Only the difference is applied, turned from pixels into screen shares, because the picture's
    // corner need not be the transform's position.
    p.x += (chosen.x - picture.x) / static_cast<float>(w);
    p.y += (chosen.y - picture.y) / static_cast<float>(h);
    popUp.transform().setPosition(p);
}

} // namespace

// Collected afresh on each call, so it follows the HUD as it stands; managers that don't exist and
// pieces that are hidden or empty add nothing.
std::vector<engine::Rect> hudRects() {
    std::vector<engine::Rect> out;
    if (MyInGameElements* hud = MyInGameElements::instance.get()) {
        addShown(&hud->gameObject(), out);
        addShown(hud->newObj.get(), out);
    }
    if (ScoreManager* score = ScoreManager::instance.get(); score && score->_superFlickManager)
        for (const auto& icon : score->_superFlickManager->_attemptsIcons) addShown(icon.get(), out);
    if (MultiplierBadge* badge = MultiplierBadge::instance.get()) addShown(&badge->gameObject(), out);
    return out;
}

void ScoreManager::createPopUp(const engine::Template& t, engine::Vector3 pixel) {
    if (!t) return;
    engine::Vector3 at{pixel.x / static_cast<float>(engine::Screen::width()),
                       pixel.y / static_cast<float>(engine::Screen::height()), 0.0f};
    // Created before it is placed, because its size and rise can only be read from the live
    // object.
    if (engine::GameObject* popUp = engine::instantiate(t, at, engine::Quaternion::identity(), popUpLayer()))
        placePopUp(*popUp);
}

engine::Transform* popUpLayer() {
    // Pop-ups and splashes go under the scene's "PopUps" object (at the origin, drawn before the
    // screens) so that they never cover a menu; without one they go to the scene root.
    engine::GameObject* layer = engine::GameObject::find("/PopUps");
    return layer ? &layer->transform() : nullptr;
}

} // namespace gd
