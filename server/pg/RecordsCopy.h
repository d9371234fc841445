#pragma once
// Reading the records out of a records server's SQLite file, to carry them
// over into PostgreSQL.

#include "PgRecordStore.h"

#include <string>
#include <vector>

// Every record in the file, with its time of receipt (UTC) and address where
// the file keeps them. Opens the file for reading only, so a server may keep
// running on it. Raises std::runtime_error.
std::vector<TPgStoredRecord> ReadSqliteRecords(const std::string& path);
