// A Text that follows the string tables.
#include "framework/strings/LocalizedText.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "framework/strings/Strings.h"

namespace gd {

// Copies the text of _key into the Text beside it on awake, then again each time Strings::changed
// is raised. Nothing watches _key itself, so code that changes it must call Refresh.
void LocalizedText::describe(engine::Describe<LocalizedText>& d) {
    d.field("_key", &LocalizedText::_key).method("Refresh", &LocalizedText::Refresh);
}

void LocalizedText::awake() {
    Refresh();
    onChange_ = Strings::changed().connect([this] { Refresh(); });
}

void LocalizedText::Refresh() {
    auto* text = gameObject().getComponent<engine::Text>();
    if (!text) {
        engine::Log::warning("LocalizedText on '" + gameObject().name() + "': no Text beside it");
        // The subscription stays, so a Text added later is filled at the next language change.
        return;
    }
    text->text = Strings::text(_key);
}

} // namespace gd
