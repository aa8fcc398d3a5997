// LocalizedText: shows the text of a key of the string tables (framework/strings/Strings.h) in
// the Text on its object, in the language shown, and again whenever the language changes. Put it
// beside the Text in a layout: { "type": "LocalizedText", "_key": "home.best_score" }.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"

namespace gd {

class LocalizedText final : public engine::Component {
public:
    static void describe(engine::Describe<LocalizedText>& d);

    std::string _key;

    void awake() override;
    // Shows the key's text now.
    void Refresh();

private:
    engine::Connection onChange_;
};

} // namespace gd
