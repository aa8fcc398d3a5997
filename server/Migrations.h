// The schema's migrations, server/migrations/NNNN_name.sql, compiled into the program (the build
// generates their table). One SQL text serves both databases.
#pragma once

#include <string>
#include <vector>

namespace gd::server {

struct Migration {
    int version;
    std::string name;
    std::string sql;
};

// In version order.
const std::vector<Migration>& migrations();

} // namespace gd::server
