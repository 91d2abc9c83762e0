// The person table that the Retrieve and drawing benchmarks read: ten columns of every kind the
// engine stores (whole numbers, reals with some nulls, short and long texts, Julian day numbers),
// filled from a fixed generator so that every run reads the same bytes.
//
// Header-only: the benchmark programs are its only users and link nothing else in common.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

inline void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

inline void MakePersonTable(const std::string& path, int rows) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), db, "open");
  Check(sqlite3_exec(db,
                     "create table person (personid integer primary key, code text, name text, "
                     "issave text, age integer, score real, birth integer, address text, "
                     "errorcount integer, note text); begin",
                     nullptr, nullptr, nullptr),
        db, "create");
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, "insert into person values (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr),
        db, "prepare");
  const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵"};
  const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
  unsigned x = 12345;
  auto next = [&] { return x = x * 1103515245u + 12345u, (x >> 8); };
  for (int i = 1; i <= rows; ++i) {
    char code[8], address[64], note[48];
    std::snprintf(code, sizeof code, "%02u", next() % 100);
    std::string name = std::string(family[next() % 8]) + given[next() % 10] + given[next() % 10];
    std::snprintf(address, sizeof address, "%u Road %u, District %u", next() % 999, next() % 99,
                  next() % 20);
    std::snprintf(note, sizeof note, "note %u", next() % 100000);
    sqlite3_bind_int(st, 1, i);
    sqlite3_bind_text(st, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, next() % 4 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 5, int(next() % 100));
    if (i % 17 == 0) sqlite3_bind_null(st, 6);
    else sqlite3_bind_double(st, 6, (next() % 10000) / 100.0);
    sqlite3_bind_int(st, 7, 2430000 + int(next() % 30000));
    sqlite3_bind_text(st, 8, address, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 9, int(next() % 5));
    sqlite3_bind_text(st, 10, note, -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st), db, "insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

}  // namespace bench
