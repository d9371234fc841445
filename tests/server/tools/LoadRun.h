#pragma once
// Many clients posting records at once, the way the game posts them: one
// request per connection. Used by the load program and the tests.

#include "RecordForm.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The form body the game sends; `nameLatin1` is the name in Latin-1 bytes.
std::string FormEncode(std::string_view latin1);
std::string RecordQuery(std::string_view nameLatin1, std::int32_t level, std::int32_t steps, std::string_view stamp,
                        std::int32_t code);
std::string RecordQuery(const TRecord& record); // an ASCII name

// The local time of a moment ago as a record's stamp, "yyyymmddhhnnss".
std::string RecentStamp(std::chrono::seconds ago = std::chrono::seconds(0));

// `count` valid, distinct records with names made from `tag`, spread over the
// ten puzzles, none below its optimum.
std::vector<TRecord> MakeLoadRecords(const TOptima& optima, std::size_t count, std::string_view tag);

struct TLoadOutcome {
    int Status = 0; // 0: no answer
    double Millis = 0;
    std::string Error; // why there was no answer
};

struct TLoadReport {
    std::vector<TLoadOutcome> Outcomes; // one per record, same order
    double Seconds = 0;
};

// Posts every record to 127.0.0.1:port{base}submit.php from `clients`
// threads; `onAnswered` (if set) is called with the running count of answers.
TLoadReport RunLoad(int port, const std::string& base, const std::vector<TRecord>& records, std::size_t clients,
                    const std::function<void(std::size_t)>& onAnswered = {});
// The same over several servers, the clients spread over them in turn; a
// client whose server did not answer goes on with the next one, as a proxy
// in front of them would.
TLoadReport RunLoad(const std::vector<int>& ports, const std::string& base, const std::vector<TRecord>& records,
                    std::size_t clients, const std::function<void(std::size_t)>& onAnswered = {});

// The p-th percentile (0..100) of the answer times of the answered requests.
double PercentileMillis(const TLoadReport& report, double p);

struct TStoredCheck {
    std::size_t Rows = 0;          // every row in the file
    std::size_t Duplicates = 0;    // rows beyond the first of one record
    std::size_t AckedMissing = 0;  // answered 200 but not in the file
    std::size_t AckedPresent = 0;
};

// Puts `count` records straight into the store's tables (made by a server
// before), as 20,000 players with several records each on every puzzle; the
// servers over it see them once started again.
void FillStore(const std::string& database, std::size_t count);

// Reads the SQLite file, or the PostgreSQL database a postgresql:// address
// names, directly and compares it with what the load was told.
TStoredCheck CheckStored(const std::string& database, const std::vector<TRecord>& records, const TLoadReport& report);
