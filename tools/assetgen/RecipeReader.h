// Strict reading of recipe JSON: every value is read through a Field that knows its file and
// JSON path, so a bad, missing or unknown entry is reported as "file: /path: what is wrong".
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

using Json = nlohmann::ordered_json;

// A recipe problem. what() is the one-line message "file: /json/path: message".
class RecipeError : public std::runtime_error {
public:
    RecipeError(std::string file, std::string path, std::string message);
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    std::string path_;
    std::string message_;
};

// Reads and parses one recipe file; a missing file or invalid JSON is a RecipeError.
Json loadRecipeFile(const std::string& file);

// One value of a recipe file and where it is. Does not own the JSON or the file name; both must
// outlive the Field.
class Field {
public:
    Field(const Json& value, const std::string& file, std::string path);

    const Json& json() const { return *value_; }
    const std::string& file() const { return *file_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(const std::string& message) const;

    // The typed readers fail with a message naming the expected kind and range (inclusive).
    double number(double min = -std::numeric_limits<double>::max(),
                  double max = std::numeric_limits<double>::max()) const;
    double positive(double max = std::numeric_limits<double>::max()) const; // > 0
    int integer(int min, int max) const;
    std::string string() const;
    std::vector<Field> array(std::size_t minSize = 0,
                             std::size_t maxSize = std::numeric_limits<std::size_t>::max()) const;
    // A fixed-length array of numbers, e.g. a point or a size.
    std::vector<double> numbers(std::size_t count, double min = -std::numeric_limits<double>::max(),
                                double max = std::numeric_limits<double>::max()) const;

    // A child value at key / index, with the path extended.
    Field child(const std::string& key) const;
    Field element(std::size_t index) const;

private:
    const Json* value_;
    const std::string* file_;
    std::string path_;
};

// Reads the members of one JSON object; done() rejects every member nobody asked for, so a
// misspelt field is an error rather than silently ignored.
class ObjectReader {
public:
    explicit ObjectReader(const Field& object);

    bool has(const std::string& key) const;
    Field required(const std::string& key);
    std::optional<Field> optional(const std::string& key);
    // Every member in file order; marks them all as read.
    std::vector<std::pair<std::string, Field>> members();
    void done() const;
    const Field& field() const { return object_; }

private:
    Field object_;
    std::vector<std::string> used_;
};

} // namespace assetgen
