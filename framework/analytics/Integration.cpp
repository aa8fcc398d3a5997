// Integration: registration, service start and milestone events.
#include "framework/analytics/Integration.h"

#include <algorithm>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "framework/ads/AdLayer.h"
#include "framework/analytics/AnalyticsServices.h"
#include "framework/analytics/SingleInstance.h"

namespace gd {

namespace P = engine::Preferences;

// Decides once per install which attribution services it is registered with, and starts Singular
// and Adjust when the closed-ad count reaches their configured numbers. Initialized stores the
// decisions; InitSDK, run from there and after each closed ad, compares "AdClose" with the numbers
// and records what it started, and StartSDK starts the recorded services again. Level and session
// milestones take a separate path through milestones, which reports each one once. The decisions,
// flags and sent marks are kept in the preferences.
void Integration::describe(engine::Describe<Integration>& d) {
    d.field("apiData", &Integration::apiData)
        .field("SingularKey", &Integration::SingularKey)
        .field("KochavaKey", &Integration::KochavaKey)
        .field("TenjinKey", &Integration::TenjinKey)
        .field("AdjustKey", &Integration::AdjustKey)
        .field("FirstTime", &Integration::FirstTime)
        .field("Registered", &Integration::Registered)
        .field("NotRegistered", &Integration::NotRegistered)
        .field("SingularRegInit", &Integration::SingularRegInit)
        .field("KochavaRegInit", &Integration::KochavaRegInit)
        .field("TenjinRegInit", &Integration::TenjinRegInit)
        .field("AdjustRegInit", &Integration::AdjustRegInit)
        .method("Initialized", &Integration::Initialized)
        .method("StartSDK", &Integration::StartSDK)
        .method("InitSDK", &Integration::InitSDK);
}

void Integration::awake() {
    if (!keepSingleInstance(*this, instance)) return;
    // The listener captures nothing and looks the instance up when called, so it never holds a
    // pointer to a destroyed component.
    Ads::setAdClosedListener([](int count) {
        if (Integration* i = instance.get()) {
            i->InitSDK();
            i->AdcountImpression(count);
        }
    });
}

void Integration::onDestroy() {
    // A duplicate that is being destroyed must not remove the listener, which belongs to the
    // surviving instance.
    if (instance.get() != this) return;
    instance.reset();
    Ads::setAdClosedListener({});
}

void Integration::Initialized() {
    if (!apiData) {
        engine::Log::warning("Integration has no apiData; registration skipped");
        return;
    }
    std::time_t now = std::chrono::system_clock::to_time_t(engine::Clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    int s = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second counts as the minute's last

    struct Service {
        const std::string& key;
        const char* name;
        const char* marker;
        std::int32_t time, adCount;
    };
    const APIData& a = *apiData;
    const Service services[] = {
        {SingularKey, "Singular", "Greeneye", a.SingularTime, a.SingularAdCount},
        {KochavaKey, "Kochava", "Blueeye", a.KochavaTime, a.KochavaAdCount},
        {TenjinKey, "Tenjin", "Pinkeye", a.TenjinTime, a.TenjinAdCount},
        {AdjustKey, "Adjust", "Whiteeye", a.AdjustTime, a.AdjustAdCount},
    };
    for (const Service& sv : services) {
        // FirstTime is both the default and the mark for "undecided", so a missing key is decided
        // now and a stored decision is never drawn again.
        if (P::getString(sv.key, FirstTime) != FirstTime) {
            engine::Log::debug(std::string(sv.name) + " Not opening first time");
            continue;
        }
        // The second of the local minute serves as the draw, one value for all the services. A
        // time of 14 accepts seconds 0 to 14, a quarter of the minute; 59 or more always registers
        // and a negative time never does. At second 20, a service with time 30 is registered and
        // one with time 10 is not.
        if (s <= sv.time) {
            P::setString(sv.key, Registered);
            engine::Log::debug(sv.marker);
            engine::Log::debug(std::string(sv.name) + " time   " + std::to_string(sv.time) + "  " + sv.name +
                               " ad count   " + std::to_string(sv.adCount));
        } else {
            P::setString(sv.key, NotRegistered);
        }
    }
    // Run at once so that a service whose ad count equals the present "AdClose", such as 0 on a
    // fresh install, need not wait for an ad to close.
    InitSDK();
}

void Integration::StartAdjust() {
    AnalyticsServices::adjust().start(apiData->AdjustId, apiData->Sandbox != 0);
    adjustStarted_ = true;
}

// A service starts once per device: at the first call that finds the closed-ads count at or
// past its threshold while the device is registered and the service not yet started (a device
// registered after the count passed the threshold starts at its next launch or ad close). Its
// one-time events go with that start only. A negative threshold keeps the service off.
void Integration::InitSDK() {
    if (!apiData) return;
    std::int32_t n = P::getInt("AdClose", 0);
    auto due = [&](std::int32_t threshold, const std::string& key, const std::string& regInit) {
        return threshold >= 0 && n >= threshold && P::getInt(regInit, 0) == 0 &&
               P::getString(key, FirstTime) == Registered;
    };
    if (due(apiData->SingularAdCount, SingularKey, SingularRegInit)) {
        engine::Log::debug("Singular Initialization");
        P::setInt(SingularRegInit, 1);
        AnalyticsServices::singular().initialize();
        singularStarted_ = true;
        AnalyticsServices::singular().sendEvent("GreenEye");
        engine::Log::debug("GREENEYE");
        AnalyticsServices::firebase().logEvent("Blackeye");
    }
    if (due(apiData->AdjustAdCount, AdjustKey, AdjustRegInit)) {
        StartAdjust();
        engine::Log::debug("Adjust Init");
        AnalyticsServices::adjust().trackEvent("kvr362");
        engine::Log::debug("Adjust Event Trigger");
        P::setInt(AdjustRegInit, 1);
        AnalyticsServices::firebase().logEvent("whiteeye");
    }
}

// A service the trigger has just started in this run is not started twice.
void Integration::StartSDK() {
    if (!apiData) return;
    if (P::getInt(SingularRegInit, 0) == 1 && !singularStarted_) {
        AnalyticsServices::singular().initialize();
        singularStarted_ = true;
    }
    if (P::getInt(AdjustRegInit, 0) == 1 && !adjustStarted_) StartAdjust();
}

void Integration::AdcountImpression(std::int32_t addcount) {
    if (!apiData) return;
    // Arrays of unequal length (possible only in an asset made in code; the loader refuses
    // them) are read up to the shorter one.
    std::size_t n = std::min(apiData->AdCount.size(), apiData->AdCountEventName.size());
    // An exact match, unlike the level and session milestones: with counts 5 and 10, the tenth
    // closed ad logs the second name and the eleventh logs nothing. A count listed twice logs both
    // its names.
    for (std::size_t i = 0; i < n; ++i)
        if (addcount == apiData->AdCount[i]) AnalyticsServices::firebase().logEvent(apiData->AdCountEventName[i]);
}

namespace {
// One milestone kind: thresholds, the three services' names, the stored key's stem and the
// Firebase log line's stem (the Singular and "Event" lines read the same for both kinds).
void milestones(std::int32_t count, const std::vector<std::int32_t>& thresholds,
                const std::vector<std::string>& firebaseNames, const std::vector<std::string>& singularNames,
                const std::vector<std::string>& adjustNames, const std::string& keyStem,
                const std::string& firebaseLog) {
    // The lists are read in parallel by index, so the shortest one sets how many milestones exist;
    // an entry without a partner in the other lists is ignored.
    std::size_t n = std::min({thresholds.size(), firebaseNames.size(), singularNames.size(), adjustNames.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // Reaching or passing a threshold counts, so a jump misses nothing: with thresholds 5, 10
        // and 20, a first report of level 12 sends milestones 0 and 1.
        if (count < thresholds[i]) continue;
        std::string key = keyStem + std::to_string(i);
        // A missing key or a stored 1 means not yet sent. The key ends in the list position, so
        // inserting or reordering entries would tie old marks to other milestones; new ones belong
        // at the end.
        if (P::getInt(key, 1) != 1) continue;
        AnalyticsServices::firebase().logEvent(firebaseNames[i]);
        if (AnalyticsServices::singular().isInitialized()) {
            AnalyticsServices::singular().sendEvent(singularNames[i]);
            engine::Log::debug("Singular Level Triggered " + singularNames[i]);
        }
        AnalyticsServices::adjust().trackEvent(adjustNames[i]);
        engine::Log::debug(firebaseLog + firebaseNames[i]);
        engine::Log::debug("Event Level Triggered " + singularNames[i]);
        // Marked as sent even if Singular was not initialised, so its event for this milestone
        // does not follow later.
        P::setInt(key, 0);
    }
}
} // namespace

void Integration::OnLevelReached(std::int32_t level) {
    if (!apiData) return;
    const APIData& a = *apiData;
    // The one threshold list applies to all three services, whatever its name suggests; the key
    // stem keeps level marks apart from session marks.
    milestones(level, a.SingularTriggerLevelReached, a.FirebaseTriggeredLevelReachedEventname,
               a.SingularTriggerLevelReachedEventname, a.AdjustTriggeredLevelReachedEventname, "EventLevelReached",
               "Firebase Level Triggered ");
}

void Integration::OnSessionReached(std::int32_t session) {
    if (!apiData) return;
    const APIData& a = *apiData;
    // Here too one list, kochavaTriggerSessionReached, sets the thresholds for Firebase, Singular
    // and Adjust alike.
    milestones(session, a.kochavaTriggerSessionReached, a.FirebaseTriggeredSessionReachedEventname,
               a.SingularTriggerSessionReachedEventname, a.AdjustTriggeredSessionReachedEventname,
               "EventSessionReached", "Firebase Session Triggered ");
}

} // namespace gd
