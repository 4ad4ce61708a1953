// The floor under the dispatch benchmark: per message the statements the gateway runs (read
// the row's tries, read the server time, write the outcome, write the published status),
// straight on SQLite with statements prepared once, each autocommitted, in WAL mode with
// synchronous NORMAL, on the gateway's schema. No provider, no Qt: what the database alone
// costs.
//
//   ninja -C build sqlite_floor && build/bench/sqlite_floor [messages]
#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), db, sql);
    return s;
}

void step(sqlite3* db, sqlite3_stmt* s, const char* what)
{
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) { }
    check(rc, db, what);
    sqlite3_reset(s);
}
}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::ifstream schemaFile(TESSALY_SOURCE_DIR "/resources/db/schema.sql");
    std::stringstream schema;
    schema << schemaFile.rdbuf();
    char dir[] = "/tmp/tessaly-floor-XXXXXX";
    if (!mkdtemp(dir))
        return 2;
    const std::string file = std::string(dir) + "/floor.sqlite";

    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr), db, "pragmas");
    check(sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr), db, "schema");
    const std::string queue = "INSERT INTO Str_Config (xValue, xDescription) VALUES ('SMS_Status', '0');"
                              "BEGIN;"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(count) +
        ") INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, "
        "IsNeedDelivery, SMSGroup_Ref, Flash) SELECT printf('0912%07d', i), 'the school''s notice', '3000', "
        "0, 0, 3, datetime('now', 'localtime'), 1, i / 100 + 1, 0 FROM n;"
        "COMMIT;";
    check(sqlite3_exec(db, queue.c_str(), nullptr, nullptr, nullptr), db, "queue");

    sqlite3_stmt* locate = prepare(db, "SELECT TryNo, TryMax, Phone FROM Sms_Sms WHERE SMS_ID = ?");
    sqlite3_stmt* now = prepare(db, "SELECT datetime('now', 'localtime')");
    sqlite3_stmt* outcome = prepare(db,
        "UPDATE Sms_Sms SET SendDate = ?, TryNo = ?, Send_FeedBack = 2, Send_RefCode = ?, Comment = '' "
        "WHERE Sms_Id = ?");
    sqlite3_stmt* status = prepare(db, "UPDATE Str_Config SET xDescription = '1' WHERE xValue = 'SMS_Status'");

    auto cpuSeconds = [] {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int id = 1; id <= count; ++id) {
        sqlite3_bind_int(locate, 1, id);
        int tries = 0;
        if (sqlite3_step(locate) == SQLITE_ROW)
            tries = sqlite3_column_int(locate, 0);
        sqlite3_reset(locate);
        std::string when;
        if (sqlite3_step(now) == SQLITE_ROW)
            when = reinterpret_cast<const char*>(sqlite3_column_text(now, 0));
        sqlite3_reset(now);
        sqlite3_bind_text(outcome, 1, when.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(outcome, 2, tries + 1);
        sqlite3_bind_int(outcome, 3, 1000 + id);
        sqlite3_bind_int(outcome, 4, id);
        step(db, outcome, "outcome");
        step(db, status, "status");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;

    sqlite3_stmt* sent = prepare(db, "SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2");
    sqlite3_step(sent);
    const int accepted = sqlite3_column_int(sent, 0);
    for (sqlite3_stmt* s : {locate, now, outcome, status, sent})
        sqlite3_finalize(s);
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm"})
        unlink((file + suffix).c_str());
    rmdir(dir);

    std::printf("messages                  %d (%d written)\n", count, accepted);
    std::printf("statements per message    4 (prepared once, each autocommitted; WAL, synchronous NORMAL)\n");
    std::printf("time                      %.3f s\n", seconds);
    std::printf("messages per second       %.0f\n", count / seconds);
    std::printf("CPU                       %.3f s (%.0f messages per CPU second)\n", cpu, cpu > 0 ? count / cpu : 0.0);
    return accepted == count ? 0 : 1;
}
