// Posting transactions given as text (the command line, journal imports, the benchmarks'
// generator): accounts by their shown or stored number, amounts and dates as typed. A
// request is checked against the books first, every problem named; only a request without
// problems goes to the posting engine.
//
// Two shapes of transaction:
//  - with a control account: every line is one row with the control account on the given
//    side and the line's account on the other; the header total is the sum of the lines;
//  - without: each line is a one-sided row, a positive amount debiting the line's account
//    and a negative one crediting it with the absolute amount; debits must equal credits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "company/company_services.h"
#include "journal/src_jrnl.h"
#include "store/mem_table.h"

namespace mb::journal {

struct PostLine {
  std::string account{};
  std::string amount{};
  std::string description{};
  int sourceLine = 0;  // where the line came from (0: not from a file)
};

struct PostRequest {
  std::string journalClass;  // member name, short name or number
  std::string date;
  std::string reference;
  std::string name;  // name or number of a name; empty for none
  std::string memo;
  std::string control;  // control account; empty for a journal entry of one-sided lines
  std::string side;     // "debit" or "credit" with a control account
  bool reversing = false;
  std::vector<PostLine> lines;
  int sourceLine = 0;  // the transaction's first line in a file
};

// A request checked and resolved against the books.
struct PreparedPosting {
  TJrnlEnum journalClass = TJrnlEnum::jeINVALID;
  Date date;
  std::string reference;
  int64_t name = 0;
  std::string memo;
  int64_t control = 0;  // 0: one-sided lines
  TisDBCR side = TisDBCR::isDebit;
  bool reversing = false;
  struct Line {
    int64_t account = 0;
    Money amount;
    std::string description;
  };
  std::vector<Line> lines;
};

// A problem of a request: the file line it concerns (0 when none) and what is wrong.
struct PostProblem {
  int line = 0;
  std::string message;
  std::string Text() const;  // "line 7: ..." or just the message
};

// Binds the engine to a header and a lines dataset whose fields carry the usual names
// (hName, Amount, DateOfTransaction, Memo, Reference; Amount, Description; hThisEntry,
// hThisTransaction). The account fields differ by screen and are bound by the caller.
void BindCommonFields(TqxSrcJrnl& engine, store::MemTable& header, store::MemTable& lines);

class JournalPoster {
 public:
  explicit JournalPoster(company::CompanyServices& services);
  ~JournalPoster();

  // Checks the request; on success fills `out` and returns no problems.
  std::vector<PostProblem> Prepare(const PostRequest& request, PreparedPosting& out);
  // Saves through the engine. Returns the new Key_Transaction, or 0 when the engine refused
  // (its message was shown through the prompts).
  int64_t Post(const PreparedPosting& posting);

  TqxSrcJrnl& Engine() { return *engine_; }
  store::MemTable& Header() { return header_; }
  store::MemTable& Lines() { return lines_; }

 private:
  struct AccountInfo {
    int64_t handle = 0;
    bool inactive = false;
  };
  const AccountInfo* FindAccount(const std::string& text);
  std::optional<int64_t> FindName(const std::string& text);
  void LoadAccounts();
  void Bind(bool withControl, TisDBCR side);

  company::CompanyServices& services_;
  store::MemTable header_{"Control"};
  store::MemTable lines_{"Detail"};
  std::unique_ptr<TqxSrcJrnl> engine_;
  std::unordered_map<std::string, AccountInfo> accounts_;  // by stored number, upper case
  bool accountsLoaded_ = false;
  std::unordered_map<std::string, std::optional<int64_t>> names_;
  bool checkDebitsEqualCredits_ = false;
};

}  // namespace mb::journal
