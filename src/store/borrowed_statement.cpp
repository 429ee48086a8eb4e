/*
 * Takes the handle's cached statement for sql when free, otherwise prepares a private one; the
 * destructor resets it and frees the cache slot.
 */
#include "store/borrowed_statement.h"

namespace mb::store {

BorrowedStatement::BorrowedStatement(Database& db, std::string_view sql) : db_(db) {
  stmt_ = db.CachedStatement(sql);
  cached_ = stmt_ != nullptr;
  if (!stmt_) {
    own_ = std::make_unique<Statement>(db, sql);
    stmt_ = own_.get();
  }
}

BorrowedStatement::~BorrowedStatement() {
  stmt_->Reset();
  if (cached_) db_.ReleaseCachedStatement(stmt_);
}

}  // namespace mb::store
