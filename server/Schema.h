#pragma once
// The schema's versions, oldest first. Each migration runs once, in order, at the server's
// start (Database::open), inside one transaction together with the version it records; a
// database at a later version than this program knows is left alone. A released migration is
// never edited: a change is a new version.

#include <string>
#include <vector>

namespace server {

struct Migration {
    int version;
    std::vector<std::string> statements;  ///< "{id}" stands for the auto-numbered key column
};

const std::vector<Migration>& migrations();

/// statement with "{id}" replaced by idColumn.
std::string withDialect(const std::string& statement, const char* idColumn);

}  // namespace server
