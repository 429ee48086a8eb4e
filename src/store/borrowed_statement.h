// BorrowedStatement: a prepared statement borrowed from a database handle's cache for one
// scope.
//
// Statements run many times (a journal row's insert, a counter's update) are prepared once
// per handle and kept in its cache. A borrowed statement is reset and handed back when the
// scope ends, however it ends; when the cached one is already in use (a statement run
// while another of the same text is stepping) a fresh one is prepared for the scope.
#pragma once

#include <memory>
#include <string_view>

#include "store/database.h"
#include "store/statement.h"

namespace mb::store {

class BorrowedStatement {
 public:
  BorrowedStatement(Database& db, std::string_view sql);
  ~BorrowedStatement();
  BorrowedStatement(const BorrowedStatement&) = delete;
  BorrowedStatement& operator=(const BorrowedStatement&) = delete;

  Statement* operator->() { return stmt_; }
  Statement& operator*() { return *stmt_; }

 private:
  Database& db_;
  Statement* stmt_ = nullptr;
  std::unique_ptr<Statement> own_;
  bool cached_ = false;
};

}  // namespace mb::store
