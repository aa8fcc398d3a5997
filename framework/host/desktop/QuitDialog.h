// QuitDialog: the desktop's stand-in for the host's exit confirmation (the ApplicationQuit
// request, sent by the back key on the home screen). A card asks "Quit Gobbledorf?": its Quit
// button ends the program (Application::quit), its Play on button and the back key close it. It
// is an overlay (engine/ui/Overlay.h): while it is up no press reaches anything under it.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace gd {

class QuitDialog : public engine::Component {
public:
    static void describe(engine::Describe<QuitDialog>& d);

    // Made on first use on the persistent object "QuitDialog" of the current engine.
    static QuitDialog* Instance();

    bool isOpen() const { return open_; }
    void Open();
    void Close();
    // Ends the program as the Quit button does.
    void Quit();
    void onGUI() override;

    // The two buttons (GUI pixels, origin top-left) on the current screen.
    static engine::Rect quitButtonRect();
    static engine::Rect playOnButtonRect();

private:
    bool open_ = false;
    std::shared_ptr<engine::Texture> white_, panel_, quit_, quitPressed_, playOn_, playOnPressed_;
    static inline engine::ContextRef<QuitDialog> instance;
};

} // namespace gd
