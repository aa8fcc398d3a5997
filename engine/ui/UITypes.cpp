// Registers the canvas components and enum names with the registry.
#include "engine/ui/UITypes.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

void registerUITypes() {
    Registry::add<Image>("Image");
    Registry::add<Text>("Text");
    Registry::add<Button>("Button");
    Registry::addEnumNames(typeid(ImageScaleMode), imageScaleModeNames());
    Registry::addEnumNames(typeid(TextAnchor), textAnchorNames());
    Registry::addEnumNames(typeid(TextAlignment), textAlignmentNames());
}

} // namespace engine
