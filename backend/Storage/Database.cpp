#include "backend/Storage/Database.h"

#include "backend/Storage/Migrations.h"
#include "backend/Storage/PostgresDatabase.h"
#include "backend/Storage/SqliteDatabase.h"

namespace Nimbo {

int Database::SchemaVersion() { return Migrations::Count(); }

bool Database::IsPostgres(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string Database::Describe(const std::string& location) {
    if (!IsPostgres(location)) return location;
    // scheme://user:password@host... -> scheme://user:***@host...
    const std::size_t authority = location.find("://") + 3;
    const std::size_t at = location.find('@', authority);
    const std::size_t colon = location.find(':', authority);
    std::string shown = location;
    if (at != std::string::npos && colon != std::string::npos && colon < at) {
        shown = location.substr(0, colon + 1) + "***" + location.substr(at);
    }
    // A password given as a parameter.
    if (const std::size_t p = shown.find("password="); p != std::string::npos) {
        const std::size_t end = shown.find('&', p);
        shown = shown.substr(0, p) + "password=***" + (end == std::string::npos ? "" : shown.substr(end));
    }
    return shown;
}

std::unique_ptr<Database> Database::Open(const std::string& location, std::string& error) {
    if (IsPostgres(location)) return PostgresDatabase::Open(location, error);
    return SqliteDatabase::Open(location, error);
}

}  // namespace Nimbo
