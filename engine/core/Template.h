// Template: a parsed, validated object-tree layout (content/templates/NAME.json) that can be
// instantiated any number of times. A cheap shared handle; empty means "none".
#pragma once

#include <memory>
#include <string>

namespace engine {

struct TemplateData;

class Template {
public:
    Template() = default;
    explicit Template(std::shared_ptr<const TemplateData> d) : data_(std::move(d)) {}
    explicit operator bool() const { return data_ != nullptr; }
    const std::string& name() const;
    const TemplateData* data() const { return data_.get(); }

private:
    std::shared_ptr<const TemplateData> data_;
};

} // namespace engine
