#pragma once
// The schema, one step per version for both engines: step i brings a database from version i to i + 1.
// A step's two texts make the same tables, columns and constraints in each engine's own words. Never edit a
// step that has shipped: add a new one.
#include <cstddef>

#include "backend/Storage/Sql.h"

namespace Nimbo::Migrations {

/// The number of steps, which is the schema version this build writes.
int Count();
/// The SQL text of step `index` (0-based) for `dialect`; several statements separated by ";".
const char* Step(int index, SqlDialect dialect);

}  // namespace Nimbo::Migrations
