// NamePrompt: the card that asks the player for the name the server's boards show. It opens with
// the current name in its field (the default the server gave, which the player may keep), takes
// keyboard text (Input::typedText: letters with their accents, Backspace, Return for OK), checks
// the name as the server does (DisplayName::check) and hands it to the online client, which sends
// it in the background. On the browser page the field is an HTML input over the card (a phone's
// keyboard needs one), set up by the page through setPageField. An overlay like the leaderboard
// card (engine/ui/Overlay.h): modal, the back key or the close button closes it, keeping the name.
// Made on first use on the persistent object "NamePrompt". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace gd {

class NamePrompt : public engine::Component {
public:
    static void describe(engine::Describe<NamePrompt>& d);
    static NamePrompt* Instance();
    // The one made so far, or none (Instance() makes it).
    static inline engine::ContextRef<NamePrompt> instance;

    // The page's own text field over the card (the browser build): `open` shows it over `field`
    // (GUI pixels of the drawable, origin top-left) holding `text`; `close` takes it away. The page
    // hands the text back as it changes (setText), then submit() (Enter) or Close() (cancelled).
    struct PageField {
        std::function<void(const engine::Rect& field, const std::string& text)> open;
        std::function<void()> close;
    };
    static void setPageField(PageField field);

    // Opens the card with the client's current name; nothing without an online client.
    void Open();
    void Close();
    bool isOpen() const { return open_; }
    // OK: the name when it passes the check (the card closes), else the card stays with why not.
    void submit(const std::string& name);
    // The field's text, as the page's own field holds it now (at most 64 bytes are kept).
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    const std::string& problem() const { return problem_; }

    void update() override;
    void onGUI() override;

    // The card, its field and its buttons on the current screen (GUI pixels, origin top-left).
    static engine::Rect cardRect();
    static engine::Rect fieldRect();
    static engine::Rect okButtonRect();
    static engine::Rect closeButtonRect();

private:
    bool open_ = false;
    std::string text_, problem_;
    float caret_ = 0;
    int openedFrame_ = -1;
    std::shared_ptr<engine::Texture> white_, panel_, ok_, okPressed_, close_, closePressed_;
};

} // namespace gd
