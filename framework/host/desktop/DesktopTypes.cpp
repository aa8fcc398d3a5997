// Registration of the desktop request variant's component types.
#include "framework/host/desktop/DesktopTypes.h"

#include "framework/ads/AdsTypes.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/host/desktop/QuitDialog.h"
#include "framework/social/SocialTypes.h"

namespace gd {

void registerDesktopTypes() {
    registerAdsTypes();
    registerSocialTypes();
    engine::Registry::add<QuitDialog>("QuitDialog");
    engine::Registry::add<DesktopInterfaceHandler>("DesktopInterfaceHandler");
}

} // namespace gd
