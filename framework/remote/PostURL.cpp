// PostURL: the once-per-device install record.
#include "framework/remote/PostURL.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/prefs/Preferences.h"
#include "framework/remote/DeviceIdentifier.h"
#include "framework/remote/RemoteText.h"
#include "framework/remote/ServerAddress.h"

namespace gd {

namespace {
// Empty until setDeviceIdSource fills it; start then falls back to DeviceIdentifier::get. As a
// function-local static it is built on first use, whatever the order of static initialisation.
std::function<std::string()>& idSource() {
    static std::function<std::string()> s;
    return s;
}
} // namespace

void PostURL::setDeviceIdSource(std::function<std::string()> source) { idSource() = std::move(source); }

void PostURL::describe(engine::Describe<PostURL>& d) {
    d.field("_GameId", &PostURL::_GameId).method("Processjson", &PostURL::Processjson);
}

void PostURL::awake() { gameObject().dontDestroyOnLoad(); }

// Sets mDeviceId before GetValue runs, because RecordAddress builds both request addresses from
// it.
void PostURL::start() {
    mDeviceId = idSource() ? idSource()() : DeviceIdentifier::get();
    if (mDeviceId.empty()) {
        engine::Log::warning("device status skipped: no device identifier");
        return;
    }
    // SendDeviceStatus sets this to 1 after a successful write. After a failed read or write it
    // stays 0, so the next start asks again.
    if (engine::Preferences::getInt("IdCallUpdate", 0) == 0) startRoutine(GetValue());
}

// Nothing is put between the base and the identifier, so the base must end with '/'. Device
// "ab12", game "7" and suffix ".json" add "ab12/7.json"; encoding keeps a '/' inside an identifier
// from adding a path level.
std::string PostURL::RecordAddress(const std::string& suffix) const {
    return ServerAddress::deviceStatusBase() + engine::Http::urlEncode(mDeviceId) + "/" +
           engine::Http::urlEncode(_GameId) + suffix;
}

engine::Routine PostURL::GetValue() {
    if (ServerAddress::deviceStatusBase().empty()) {
        engine::Log::debug("device status not read (no address set)");
        co_return;
    }
    std::string address = RecordAddress(".json");
    engine::Log::debug(address);
    engine::HttpRequest request = engine::Http::get(address);
    co_await request.wait();
    if (!request.result().ok()) {
        engine::Log::debug("device status not read (" + request.result().error + ")");
        co_return;
    }
    Processjson(request.result().body);
}

void PostURL::Processjson(const std::string& body) {
    // A body of just null ends the check quietly: nothing is written and the flag stays 0.
    if (body == "null") return;
    auto doc = engine::Json::parse(body);
    if (!doc || !doc->is_object() || !doc->contains("installed")) {
        engine::Log::warning("device status record ignored: not a JSON object with an \"installed\" member");
        return;
    }
    parseJSON record;
    if (auto it = doc->find("clicked"); it != doc->end()) record.clicked = engine::Json::asText(*it);
    record.installed = engine::Json::asText(doc->at("installed"));
    engine::Log::debug(RemoteText::maskedPart(*doc, record.installed));
    // The comparison is on text and case-sensitive; with a different text nothing is sent.
    if (record.installed == "False") {
        engine::Log::debug("Start Update");
        startRoutine(SendDeviceStatus());
    }
}

engine::Routine PostURL::SendDeviceStatus() {
    // The request goes out as a POST that asks the store to treat it as a PATCH, a partial update
    // naming just "installed".
    std::string address = RecordAddress(".json?x-http-method-override=PATCH");
    engine::Log::debug(address);
    engine::HttpRequest request = engine::Http::post(address, R"({"installed":true})");
    co_await request.wait();
    const engine::HttpResult& r = request.result();
    if (!r.ok()) {
        engine::Log::debug("WWW Error: " + r.error);
        co_return;
    }
    engine::Log::debug("WWW Ok!: " + RemoteText::maskedReply(r.body));
    engine::Preferences::setInt("IdCallUpdate", 1);
}

} // namespace gd
