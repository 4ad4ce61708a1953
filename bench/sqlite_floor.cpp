// The floor under the dispatch benchmark, straight on SQLite with statements prepared once, in
// WAL mode with synchronous NORMAL, on the gateway's schema; no provider, no Qt: what the
// database alone costs. Two modes:
//
//   per-message (the default): per message the four statements the gateway ran once (read the
//   row's tries, read the server time, write the outcome, write the published status), each
//   autocommitted;
//   batch: the rows and transactions the gateway writes now, in calls of 89 and 11 messages per
//   group of 100: per call one read of the tries (IN list), the mark committed in a transaction
//   of its own, then each outcome (one prepared UPDATE per message) and the status in one
//   transaction;
//   pass: the whole of a dispatch pass's database work: the due list read first (every column
//   of every row, as the gateway's listing selects and orders them, with SQLite's own date
//   functions where the gateway calls its own), then the calls of the batch mode with each
//   call's outcomes written by one UPDATE ... FROM (VALUES ...), as the gateway writes them.
//
//   ninja -C build sqlite_floor && build/bench/sqlite_floor [messages] [batch|pass]
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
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
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // as the gateway programs set SQLite at their start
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

    const std::string mode = argc > 2 ? argv[2] : "";
    const bool passMode = mode == "pass";
    const bool batchMode = mode == "batch" || passMode;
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
    auto systemSeconds = [] {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
    };
    // The batch mode's statements: 89 IDs a read and a mark, as the gateway binds them.
    std::string ids;
    for (int i = 0; i < 89; ++i)
        ids += i ? ", ?" : "?";
    sqlite3_stmt* locateBatch = prepare(db, ("SELECT SMS_ID, TryNo, TryMax, Phone FROM Sms_Sms WHERE SMS_ID IN (" + ids + ")").c_str());
    sqlite3_stmt* mark = prepare(db, ("UPDATE Sms_Sms SET SendDate = ?, Send_FeedBack = 10, Send_RefCode = NULL, "
                                      "Comment = 'Time Out Server' WHERE Sms_Id IN (" + ids + ")").c_str());
    // The pass mode's due list and set-wise outcomes.
    sqlite3_stmt* due = prepare(db,
        "SELECT s.Student_Ref, st.Name, s.Phone, s.Sms_Id, s.GrpSmsName_Ref, s.SendDate, s.Comment, s.IsArchive, "
        "s.Msg, s.Send_RefCode, s.Send_FeedBack, s.Send_FeedDate, s.SendPriority, s.DeliveryDate, s.TryNo, "
        "s.TryMax, s.AutoSendDate, s.IsNeedDelivery, s.IsValid, IFNULL(s.Flg, 0) AS Flg, s.LenSms, "
        "substr(s.LenSms, 1, 1) AS CountSms, substr(s.LenSms, -1, 1) AS FE, s.User_Ref, n.UserName, n.Password, "
        "n.SMSNumber AS SMSNumberOnly, s.SMSNumber, s.Flash, s.SMSGroup_Ref "
        "FROM Sms_Sms s LEFT JOIN Ans_Student st ON st.Student_Id = s.Student_Ref "
        "LEFT JOIN (SELECT UserName, Password, SMSNumber FROM Sms_SmsNumber LIMIT 1) n ON 1 = 1 "
        "WHERE s.Send_FeedBack = 0 AND IFNULL(s.TryNo, 0) < s.TryMax AND s.AutoSendDate IS NOT NULL "
        "AND s.AutoSendDate <= (SELECT datetime('now', 'localtime')) "
        "AND abs(julianday(s.AutoSendDate) - julianday((SELECT datetime('now', 'localtime')))) <= 1 "
        "AND IFNULL(s.IsValid, 0) <> 1 ORDER BY s.SMSGroup_Ref");
    std::string rows;
    for (int i = 0; i < 89; ++i)
        rows += i ? ", (?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?)";
    sqlite3_stmt* outcomes = prepare(db, ("UPDATE Sms_Sms AS s SET SendDate = COALESCE(v.column2, datetime('now', "
                                          "'localtime')), TryNo = v.column3, Send_FeedBack = v.column4, "
                                          "Send_RefCode = v.column5, Comment = v.column6 FROM (VALUES " + rows +
                                          ") AS v WHERE s.Sms_Id = v.column1").c_str());
    sqlite3_stmt* begin = prepare(db, "BEGIN");
    sqlite3_stmt* commit = prepare(db, "COMMIT");

    const double cpuBefore = cpuSeconds();
    const double systemBefore = systemSeconds();
    const auto start = std::chrono::steady_clock::now();
    // One call: the tries of its messages, the mark committed, the outcomes and the status committed.
    auto call = [&](int first, int size) {
        for (int i = 0; i < 89; ++i) {
            if (i < size) {
                sqlite3_bind_int(locateBatch, i + 1, first + i);
                sqlite3_bind_int(mark, i + 2, first + i);
            } else {
                sqlite3_bind_null(locateBatch, i + 1);
                sqlite3_bind_null(mark, i + 2);
            }
        }
        std::vector<int> tries(size_t(size), 0);
        while (sqlite3_step(locateBatch) == SQLITE_ROW)
            tries[size_t(sqlite3_column_int(locateBatch, 0) - first)] = sqlite3_column_int(locateBatch, 1);
        sqlite3_reset(locateBatch);
        std::string when;
        if (sqlite3_step(now) == SQLITE_ROW)
            when = reinterpret_cast<const char*>(sqlite3_column_text(now, 0));
        sqlite3_reset(now);
        step(db, begin, "begin");
        sqlite3_bind_text(mark, 1, when.c_str(), -1, SQLITE_TRANSIENT);
        step(db, mark, "mark");
        step(db, commit, "commit");
        step(db, begin, "begin");
        for (int i = 0; passMode && i < 89; ++i) {
            const int at = i * 6;
            if (i >= size) {
                for (int k = 1; k <= 6; ++k)
                    sqlite3_bind_null(outcomes, at + k);
                continue;
            }
            sqlite3_bind_int(outcomes, at + 1, first + i);
            sqlite3_bind_text(outcomes, at + 2, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(outcomes, at + 3, tries[size_t(i)] + 1);
            sqlite3_bind_int(outcomes, at + 4, 2);
            sqlite3_bind_int(outcomes, at + 5, 1000 + first + i);
            sqlite3_bind_text(outcomes, at + 6, "", 0, SQLITE_STATIC);
        }
        if (passMode)
            step(db, outcomes, "outcomes");
        for (int i = 0; !passMode && i < size; ++i) {
            sqlite3_bind_text(outcome, 1, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(outcome, 2, tries[size_t(i)] + 1);
            sqlite3_bind_int(outcome, 3, 1000 + first + i);
            sqlite3_bind_int(outcome, 4, first + i);
            step(db, outcome, "outcome");
        }
        step(db, status, "status");
        step(db, commit, "commit");
    };
    long dueRows = 0;
    if (passMode) {
        // Every cell of every due row read as it is stored, as the gateway keeps them.
        const int columns = sqlite3_column_count(due);
        while (sqlite3_step(due) == SQLITE_ROW) {
            ++dueRows;
            for (int c = 0; c < columns; ++c) {
                const int type = sqlite3_column_type(due, c);
                if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                    sqlite3_column_bytes(due, c);
            }
        }
        sqlite3_reset(due);
    }
    if (batchMode) {
        // Groups of 100 (IDs 1 .. 100, 101 .. 200, ...), each sent in calls of 89 and 11.
        for (int first = 1; first <= count;) {
            const int groupEnd = std::min(count, ((first - 1) / 100 + 1) * 100);
            const int size = std::min(89, groupEnd - first + 1);
            call(first, size);
            first += size;
        }
    }
    for (int id = 1; !batchMode && id <= count; ++id) {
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
    const double system = systemSeconds() - systemBefore;

    sqlite3_stmt* sent = prepare(db, "SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2");
    sqlite3_step(sent);
    const int accepted = sqlite3_column_int(sent, 0);
    for (sqlite3_stmt* s : {locate, now, outcome, status, sent, locateBatch, mark, due, outcomes, begin, commit})
        sqlite3_finalize(s);
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm"})
        unlink((file + suffix).c_str());
    rmdir(dir);

    std::printf("messages                  %d (%d written)\n", count, accepted);
    if (passMode)
        std::printf("mode                      pass: the due list read (%ld rows), then per call of 89 or 11 the "
                    "tries read, the mark committed, the outcomes (one statement) and the status in one "
                    "transaction (WAL, synchronous NORMAL)\n",
                    dueRows);
    else if (batchMode)
        std::printf("mode                      batch: per call of 89 or 11 the tries read, the mark committed, each "
                    "outcome and the status in one transaction (WAL, synchronous NORMAL)\n");
    else
        std::printf("mode                      per message: 4 statements, each autocommitted (WAL, synchronous NORMAL)\n");
    std::printf("time                      %.3f s\n", seconds);
    std::printf("messages per second       %.0f\n", count / seconds);
    std::printf("CPU                       %.3f s (%.0f messages per CPU second)\n", cpu, cpu > 0 ? count / cpu : 0.0);
    std::printf("  of which system         %.3f s\n", system);
    return accepted == count && (!passMode || dueRows == count) ? 0 : 1;
}
