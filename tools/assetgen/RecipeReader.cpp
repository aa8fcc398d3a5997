// Strict recipe JSON reading with file and JSON-path error messages.
#include "RecipeReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

// JSON Pointer escaping of one path segment.
std::string escapeSegment(const std::string& key) {
    // Works one character at a time, so the "~" of an inserted "~1" is not escaped again: "a/b~c"
    // becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string formatNumber(double v) {
    // Stream output drops trailing zeros, so a limit reads as 0.5 where std::to_string would give
    // 0.500000.
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string describe(const Json& v) {
    std::string text = v.dump();
    // Keeps the quoted value within 40 characters, 37 and the dots, so a large object cannot swamp
    // the message.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

} // namespace

// The base class is initialised before the members, so file, path and message are copied into the
// text before they are moved from. An empty path is shown as "/" but stored empty.
RecipeError::RecipeError(std::string file, std::string path, std::string message)
    : std::runtime_error(file + ": " + (path.empty() ? std::string("/") : path) + ": " + message),
      file_(std::move(file)), path_(std::move(path)), message_(std::move(message)) {}

Json loadRecipeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecipeError(file, "", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's message starts with "[json.exception.parse_error.101] "; keep the readable part.
        auto close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
        throw RecipeError(file, "", "not valid JSON: " + what);
    }
}

// Holds pointers to the value and the file name, not copies, so both must outlive this Field and
// every Field derived from it. Only the path is its own.
Field::Field(const Json& value, const std::string& file, std::string path)
    : value_(&value), file_(&file), path_(std::move(path)) {}

// Does not return; the checks below rely on that and read the value without a further test.
void Field::fail(const std::string& message) const { throw RecipeError(*file_, path_, message); }

double Field::number(double min, double max) const {
    if (!value_->is_number()) fail("expected a number, got " + describe(*value_));
    double v = value_->get<double>();
    // Both limits are allowed values. The finite test is needed because comparisons with NaN are
    // false and would let it through.
    if (!std::isfinite(v) || v < min || v > max) {
        std::string range;
        // A limit equal to the largest double counts as no limit and is left out of the message.
        if (min > -std::numeric_limits<double>::max() && max < std::numeric_limits<double>::max())
            range = "from " + formatNumber(min) + " to " + formatNumber(max);
        else if (min > -std::numeric_limits<double>::max())
            range = "at least " + formatNumber(min);
        else
            range = "at most " + formatNumber(max);
        fail("expected a number " + range + ", got " + describe(*value_));
    }
    return v;
}

double Field::positive(double max) const {
    if (!value_->is_number()) fail("expected a positive number, got " + describe(*value_));
    double v = value_->get<double>();
    // Unlike number, this refuses the lower bound: 0 fails, while max itself is accepted.
    if (!std::isfinite(v) || v <= 0.0 || v > max) {
        std::string range = max < std::numeric_limits<double>::max() ? " up to " + formatNumber(max) : "";
        fail("expected a positive number" + range + ", got " + describe(*value_));
    }
    return v;
}

int Field::integer(int min, int max) const {
    // Judges by how the number is written: 3 passes, 3.0 is a floating-point value and fails.
    if (!value_->is_number_integer())
        fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
             describe(*value_));
    // Read into a wider type so that 3000000000, for instance, is compared with the limits before
    // it is narrowed to int.
    auto v = value_->get<long long>();
    if (v < min || v > max)
        fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
             describe(*value_));
    return static_cast<int>(v);
}

std::string Field::string() const {
    if (!value_->is_string()) fail("expected a string, got " + describe(*value_));
    return value_->get<std::string>();
}

std::vector<Field> Field::array(std::size_t minSize, std::size_t maxSize) const {
    if (!value_->is_array()) fail("expected an array, got " + describe(*value_));
    std::size_t n = value_->size();
    if (n < minSize || n > maxSize) {
        // Chooses the wording by the limits: 2 and 2 give "exactly 2", 1 and 4 give "from 1 to 4".
        std::string want = minSize == maxSize ? "exactly " + std::to_string(minSize)
                           : maxSize == std::numeric_limits<std::size_t>::max()
                               ? "at least " + std::to_string(minSize)
                               : "from " + std::to_string(minSize) + " to " + std::to_string(maxSize);
        fail("expected an array of " + want + " elements, got " + std::to_string(n));
    }
    std::vector<Field> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(element(i));
    return out;
}

std::vector<double> Field::numbers(std::size_t count, double min, double max) const {
    std::vector<double> out;
    // The length is checked before any element, so a wrong count is reported ahead of a bad
    // number.
    for (const Field& f : array(count, count)) out.push_back(f.number(min, max));
    return out;
}

Field Field::child(const std::string& key) const {
    // The key must exist, since indexing a const Json with a missing key is undefined;
    // ObjectReader checks with has first. The path grows by one escaped segment.
    return Field((*value_)[key], *file_, path_ + "/" + escapeSegment(key));
}

Field Field::element(std::size_t index) const {
    return Field((*value_)[index], *file_, path_ + "/" + std::to_string(index));
}

ObjectReader::ObjectReader(const Field& object) : object_(object) {
    // Checked once here, so the other methods can look up keys without testing the type again.
    if (!object.json().is_object()) object.fail("expected an object, got " + describe(object.json()));
}

bool ObjectReader::has(const std::string& key) const { return object_.json().contains(key); }

Field ObjectReader::required(const std::string& key) {
    // Reported at the object's path, because a missing key has no place of its own.
    if (!has(key)) object_.fail("missing \"" + key + "\"");
    used_.push_back(key);
    return object_.child(key);
}

std::optional<Field> ObjectReader::optional(const std::string& key) {
    // Tests presence only: a key whose value is null counts as present and is returned.
    if (!has(key)) return std::nullopt;
    used_.push_back(key);
    return object_.child(key);
}

std::vector<std::pair<std::string, Field>> ObjectReader::members() {
    std::vector<std::pair<std::string, Field>> out;
    for (auto it = object_.json().begin(); it != object_.json().end(); ++it) {
        // Marks every key as used, so a later done accepts them all. This suits objects whose keys
        // are free names.
        used_.push_back(it.key());
        out.emplace_back(it.key(), object_.child(it.key()));
    }
    return out;
}

void ObjectReader::done() const {
    // Call this after all the reads: each key that none of them asked for counts as unknown, which
    // catches misspelt optional fields. The first one found is reported at its own path.
    for (auto it = object_.json().begin(); it != object_.json().end(); ++it) {
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end())
            object_.child(it.key()).fail("unknown field \"" + it.key() + "\"");
    }
}

} // namespace assetgen
