// JSONObjectExt: a small encoder and decoder over the JSON object model (nlohmann's ordered
// tree, which keeps members in insertion order). Values to encode are held in std::any and are
// converted by their exact type:
//   std::string -> string; JsonList (std::vector<std::any>) -> array; JsonDictionary (ordered
//   text-to-value pairs) -> object; bool -> boolean; any integer type, float, double ->
//   number (as a double). Any other type, a type derived from these included, gives no node;
//   such elements and entries are left out of their array or object.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace gd {

using JsonList = std::vector<std::any>;
using JsonDictionary = std::vector<std::pair<std::string, std::any>>;

class JSONObjectExt {
public:
    // Compact JSON text of jsonObjectify(value); "null" when the value gives no node.
    static std::string encode(const std::any& value);
    // The tree of a JSON text; nothing when the text is not JSON (or nested too deeply).
    static std::optional<nlohmann::ordered_json> decode(const std::string& text);
    // The tree of a value, or nothing for an unsupported type.
    static std::optional<nlohmann::ordered_json> jsonObjectify(const std::any& value);
};

} // namespace gd
