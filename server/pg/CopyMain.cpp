// morvask-records-copy FILE ADDRESS: carries the records of a records
// server's SQLite file into a PostgreSQL database, creating its tables when
// needed. All are copied in one transaction, each with its time of receipt
// and address; a record already there is not added again, so running it again
// changes nothing.

#include "RecordsCopy.h"

#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: morvask-records-copy RECORDS-FILE postgresql://USER@HOST/DATABASE\n"
                     "  (an empty address takes the PG* environment)\n";
        return 2;
    }
    try {
        const auto records = ReadSqliteRecords(argv[1]);
        TPgRecordStore store(argv[2], std::chrono::seconds(30));
        const auto changed = store.Import(records);
        std::cout << "read " << records.size() << " records from " << argv[1] << "; " << changed
                  << " added to the database\n";
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "morvask-records-copy: " << failure.what() << "\n";
        return 1;
    }
}
