// The type registry's tables, filled once at start-up by each module's registration function.
#include "engine/core/Registry.h"

#include <mutex>

namespace engine {

namespace {
// byName owns each TypeInfo and byType holds plain pointers to the same objects, so the two must
// change together. The heap allocation keeps those addresses fixed as the maps grow.
struct Tables {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::map<std::type_index, TypeInfo*> byType;
    std::map<std::type_index, std::vector<std::string>> enums;
};
// Built on the first call, so a registration that runs during static initialisation still finds
// the maps constructed.
Tables& tables() {
    static Tables t;
    return t;
}
} // namespace

const FieldInfo* TypeInfo::findField(const std::string& n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(const std::string& n) const {
    auto it = methods.find(n);
    return it == methods.end() ? nullptr : &it->second;
}

namespace Registry {

const TypeInfo& store(TypeInfo info) {
    Tables& t = tables();
    // A repeat with the same C++ type keeps the first entry and drops the new info; the same name
    // for another type throws before either map changes.
    if (auto it = t.byName.find(info.name); it != t.byName.end()) {
        if (it->second->type != info.type)
            throw std::logic_error("component type name '" + info.name + "' is registered twice");
        return *it->second;
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    // Taken before the move below empties owned; both maps read their keys through it.
    TypeInfo* raw = owned.get();
    t.byType[raw->type] = raw;
    t.byName[raw->name] = std::move(owned);
    return *raw;
}

const TypeInfo* find(const std::string& name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* find(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::vector<std::string> typeNames() {
    std::vector<std::string> out;
    for (auto& [n, _] : tables().byName) out.push_back(n);
    return out;
}

void addEnumNames(std::type_index type, std::vector<std::string> names) { tables().enums[type] = std::move(names); }

// Null means no names were added for the type; a later addEnumNames for it changes the vector
// behind the returned pointer.
const std::vector<std::string>* enumNames(std::type_index type) {
    auto& e = tables().enums;
    auto it = e.find(type);
    return it == e.end() ? nullptr : &it->second;
}

} // namespace Registry

std::string componentTypeName(std::type_index type) {
    const TypeInfo* t = Registry::find(type);
    return t ? t->name : std::string("Component");
}

} // namespace engine
