// APIData and ServerData: strict readers of the configuration asset and the server document.
#include "framework/remote/APIData.h"

#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "engine/core/Json.h"

namespace gd {

namespace {

// Reads one member into a field; returns "" or what was wrong.
using Reader = std::function<std::string(const nlohmann::json&)>;

// Fills configuration objects from JSON, one checked member at a time. Both readers build a table
// from member name to a small function that checks the JSON type and writes one field, and they
// report the first problem as text. APIData::read takes the local asset and refuses unknown
// members; ServerData::parse takes the server's document, ignores unknown members but insists on
// certain ones. applyTo then copies the server's values over the asset's. The table functions hold
// references to the fields, so the target object must outlive them.
bool isInt32(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    }
    return false;
}

// Makes a reader bound to f by reference. It writes f only after the check, so a refused value
// leaves the field as it was: 2147483647 is taken, while 2147483648, 5.0 and "5" are refused.
Reader intField(std::int32_t& f) {
    return [&f](const nlohmann::json& v) -> std::string {
        if (!isInt32(v)) return "should be a 32-bit integer, got " + engine::Json::dump(v).substr(0, 40);
        f = v.get<std::int32_t>();
        return "";
    };
}
Reader textField(std::string& f) {
    return [&f](const nlohmann::json& v) -> std::string {
        if (!v.is_string()) return "should be a string";
        f = v.get<std::string>();
        return "";
    };
}
Reader boolField(bool& f) {
    return [&f](const nlohmann::json& v) -> std::string {
        if (!v.is_boolean()) return "should be true or false";
        f = v.get<bool>();
        return "";
    };
}
Reader intArray(std::vector<std::int32_t>& f) {
    return [&f](const nlohmann::json& v) -> std::string {
        if (!v.is_array()) return "should be an array of integers";
        // Collected aside first, so an array with one bad entry, such as [1, 2, "x"], leaves the
        // field untouched instead of half filled.
        std::vector<std::int32_t> out;
        for (auto& e : v) {
            if (!isInt32(e)) return "should hold only 32-bit integers";
            out.push_back(e.get<std::int32_t>());
        }
        f = std::move(out);
        return "";
    };
}
Reader textArray(std::vector<std::string>& f) {
    return [&f](const nlohmann::json& v) -> std::string {
        if (!v.is_array()) return "should be an array of strings";
        std::vector<std::string> out;
        for (auto& e : v) {
            if (!e.is_string()) return "should hold only strings";
            out.push_back(e.get<std::string>());
        }
        f = std::move(out);
        return "";
    };
}

} // namespace

// Returns an empty string on success, otherwise the label and the first problem found. Members
// absent from the document keep the value the object already had. On failure the members read
// before the bad one have been written, so the caller has to discard the object, as the loader
// below does.
std::string APIData::read(const nlohmann::json& doc, const std::string& label) {
    if (!doc.is_object()) return label + ": expected a JSON object";
    // A new configuration field needs an entry here; without one, a document that sets it is
    // refused as having an unknown member.
    std::map<std::string, Reader> fields = {
        {"isAdEnabled", boolField(isAdEnabled)},
        {"SingularTime", intField(SingularTime)},
        {"SingularAdCount", intField(SingularAdCount)},
        {"SingularAPIKey", textField(SingularAPIKey)},
        {"SingularSecretKey", textField(SingularSecretKey)},
        {"TenjinTime", intField(TenjinTime)},
        {"TenjinAdCount", intField(TenjinAdCount)},
        {"TenjinId", textField(TenjinId)},
        {"KochavaTime", intField(KochavaTime)},
        {"KochavaAdCount", intField(KochavaAdCount)},
        {"KochavaId", textField(KochavaId)},
        {"AdjustTime", intField(AdjustTime)},
        {"AdjustAdCount", intField(AdjustAdCount)},
        {"AdjustId", textField(AdjustId)},
        {"Sandbox", intField(Sandbox)},
        {"TestingTime", intField(TestingTime)},
        {"TestingAdCount", intField(TestingAdCount)},
        {"kochavaTriggerLevelReached", intArray(kochavaTriggerLevelReached)},
        {"kochavaTriggerLevelReachedEventname", textArray(kochavaTriggerLevelReachedEventname)},
        {"SingularTriggerLevelReached", intArray(SingularTriggerLevelReached)},
        {"SingularTriggerLevelReachedEventname", textArray(SingularTriggerLevelReachedEventname)},
        {"FirebaseTriggeredLevelReached", intArray(FirebaseTriggeredLevelReached)},
        {"FirebaseTriggeredLevelReachedEventname", textArray(FirebaseTriggeredLevelReachedEventname)},
        {"AdjustTriggeredLevelReached", intArray(AdjustTriggeredLevelReached)},
        {"AdjustTriggeredLevelReachedEventname", textArray(AdjustTriggeredLevelReachedEventname)},
        {"TenjinTriggeredLevelReached", intArray(TenjinTriggeredLevelReached)},
        {"TenjinTriggeredLevelReachedEventname", textArray(TenjinTriggeredLevelReachedEventname)},
        {"SingularTriggerSessionReached", intArray(SingularTriggerSessionReached)},
        {"SingularTriggerSessionReachedEventname", textArray(SingularTriggerSessionReachedEventname)},
        {"kochavaTriggerSessionReached", intArray(kochavaTriggerSessionReached)},
        {"kochavaTriggerSessionReachedEventname", textArray(kochavaTriggerSessionReachedEventname)},
        {"FirebaseTriggeredSessionReached", intArray(FirebaseTriggeredSessionReached)},
        {"FirebaseTriggeredSessionReachedEventname", textArray(FirebaseTriggeredSessionReachedEventname)},
        {"AdjustTriggeredSessionReached", intArray(AdjustTriggeredSessionReached)},
        {"AdjustTriggeredSessionReachedEventname", textArray(AdjustTriggeredSessionReachedEventname)},
        {"TenjinSessionLevelReached", intArray(TenjinSessionLevelReached)},
        {"TenjinTriggeredSessionReachedEventname", textArray(TenjinTriggeredSessionReachedEventname)},
        {"AdCount", intArray(AdCount)},
        {"AdCountEventName", textArray(AdCountEventName)},
        {"interstitialAndroidAdID", textField(interstitialAndroidAdID)},
        {"rewardedAndroidAdID", textField(rewardedAndroidAdID)},
        {"appOpenAndroidAdID", textField(appOpenAndroidAdID)},
        {"shareURL", textField(shareURL)},
    };
    for (auto& [key, value] : doc.items()) {
        if (key == "comment") continue;
        auto it = fields.find(key);
        if (it == fields.end()) return label + ": unknown member '" + key + "'";
        if (std::string err = it->second(value); !err.empty()) return label + ": '" + key + "' " + err;
    }
    auto same = [&](std::size_t n, std::initializer_list<std::size_t> others) {
        for (std::size_t o : others)
            if (o != n) return false;
        return true;
    };
    // These checks run after the loop because they compare whole arrays, whatever order the
    // members came in. The Singular level thresholds give the length that the Firebase, Singular
    // and Adjust name arrays must match: 3 thresholds with name arrays of 3, 2 and 3 are refused.
    // An array missing from the document counts with its existing length.
    if (!same(SingularTriggerLevelReached.size(),
              {FirebaseTriggeredLevelReachedEventname.size(), SingularTriggerLevelReachedEventname.size(),
               AdjustTriggeredLevelReachedEventname.size()}))
        return label + ": the level thresholds and their three event-name arrays differ in length";
    // Here the kochava session thresholds give the reference length, so changing their number
    // means changing all three name arrays too.
    if (!same(kochavaTriggerSessionReached.size(),
              {FirebaseTriggeredSessionReachedEventname.size(), SingularTriggerSessionReachedEventname.size(),
               AdjustTriggeredSessionReachedEventname.size()}))
        return label + ": the session thresholds and their three event-name arrays differ in length";
    if (AdCount.size() != AdCountEventName.size()) return label + ": 'AdCount' and 'AdCountEventName' differ in length";
    return "";
}

// Teaches the asset system to load an APIData by name: the name becomes a JSON file under config,
// which is parsed and then checked by read. Each failure sets error and returns null, so a partly
// filled object never leaves the loader.
void APIData::registerLoader() {
    engine::Assets::registerLoader(typeid(APIData), "api data",
                                   [](const std::string& name, std::string& error) -> std::shared_ptr<engine::Asset> {
                                       // Refuses names that would lead out of the config folder:
                                       // ".." climbs upwards, and joining a path that starts with
                                       // "/" would replace the content root altogether. The ".."
                                       // test covers the whole name, so "a..b" is refused as well.
                                       if (name.empty() || name.find("..") != std::string::npos || name[0] == '/') {
                                           error = "bad api data name '" + name + "'";
                                           return nullptr;
                                       }
                                       auto file = engine::Assets::contentRoot() / "config" / (name + ".json");
                                       std::ifstream in(file, std::ios::binary);
                                       if (!in) {
                                           error = "no api data named '" + name + "' (" + file.string() + ")";
                                           return nullptr;
                                       }
                                       std::ostringstream ss;
                                       ss << in.rdbuf();
                                       std::string why;
                                       auto doc = engine::Json::parse(ss.str(), &why);
                                       if (!doc) {
                                           error = file.string() + ": " + why;
                                           return nullptr;
                                       }
                                       auto api = std::make_shared<APIData>();
                                       if (std::string err = api->read(*doc, file.string()); !err.empty()) {
                                           error = err;
                                           return nullptr;
                                       }
                                       return api;
                                   });
}

// Turns a server reply into a ServerData, or returns nothing and sets error. The steps are: parse,
// require an object, check the type of each known member present, then require the members that
// the chosen mode depends on. Test mode asks for TestingTime and TestingCount in place of the four
// normal ones.
std::optional<ServerData> ServerData::parse(const std::string& body, std::string& error, bool testMode) {
    auto doc = engine::Json::parse(body, &error);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ServerData d;
    std::map<std::string, Reader> fields = {
        {"SingularAPIKey", textField(d.SingularAPIKey)},
        {"SingularSecretKey", textField(d.SingularSecretKey)},
        {"Time", intField(d.Time)},
        {"SingularAdCount", intField(d.SingularAdCount)},
        {"TenjinTime", intField(d.TenjinTime)},
        {"TenjinAdCount", intField(d.TenjinAdCount)},
        {"TenjinId", textField(d.TenjinId)},
        {"AdjustTime", intField(d.AdjustTime)},
        {"AdjustAdCount", intField(d.AdjustAdCount)},
        {"AdjustId", textField(d.AdjustId)},
        {"Sandbox", intField(d.Sandbox)},
        {"KochavaId", textField(d.KochavaId)},
        {"KochavaTime", intField(d.KochavaTime)},
        {"KochavaAdCount", intField(d.KochavaAdCount)},
        {"URL", textField(d.URL)},
        {"TestingCount", intField(d.TestingCount)},
        {"TestingTime", intField(d.TestingTime)},
    };
    // Going through the table rather than the document means that members not listed in it are
    // ignored, unlike in APIData::read, so the server may send additional ones. Absent members
    // keep the defaults of ServerData.
    for (auto& [key, reader] : fields) {
        auto it = doc->find(key);
        if (it == doc->end()) continue;
        // The error names the member but never its value: two of them are secrets.
        if (std::string err = reader(*it); !err.empty()) {
            error = "member '" + key + "' has the wrong type";
            return std::nullopt;
        }
    }
    // An empty object or an error object would otherwise decide every service as "NotRegistered"
    // for good and lose the install's attribution.
    static const char* const kDecisionMembers[] = {"Time", "SingularAdCount", "AdjustTime", "AdjustAdCount"};
    static const char* const kTestModeMembers[] = {"TestingTime", "TestingCount"};
    // Gives the first absent name, or null when all are there. It is generic because the two lists
    // are arrays of different length and so of different type.
    auto missing = [&](const auto& names) -> const char* {
        for (const char* name : names)
            if (!doc->contains(name)) return name;
        return nullptr;
    };
    // Only presence is tested here, since the loop has already checked the types. In normal mode a
    // reply holding just Time and AdjustTime fails with SingularAdCount named.
    if (const char* name = testMode ? missing(kTestModeMembers) : missing(kDecisionMembers)) {
        error = "member '" + std::string(name) + "' is missing";
        return std::nullopt;
    }
    return d;
}

// Overwrites the asset's settings with the server's. Every field is copied whether or not the
// reply contained it, so a member left out of the reply replaces the asset's value with the
// ServerData default. The trigger and event-name arrays are not touched.
void ServerData::applyTo(APIData& a) const {
    a.SingularAPIKey = SingularAPIKey;
    a.SingularSecretKey = SingularSecretKey;
    // Three names differ between the two sides: Time becomes SingularTime, URL becomes shareURL
    // and TestingCount becomes TestingAdCount.
    a.SingularTime = Time;
    a.SingularAdCount = SingularAdCount;
    a.TenjinTime = TenjinTime;
    a.TenjinAdCount = TenjinAdCount;
    a.TenjinId = TenjinId;
    a.AdjustTime = AdjustTime;
    a.AdjustAdCount = AdjustAdCount;
    a.AdjustId = AdjustId;
    a.Sandbox = Sandbox;
    a.KochavaId = KochavaId;
    a.KochavaTime = KochavaTime;
    a.KochavaAdCount = KochavaAdCount;
    a.shareURL = URL;
    a.TestingAdCount = TestingCount;
    a.TestingTime = TestingTime;
}

} // namespace gd
