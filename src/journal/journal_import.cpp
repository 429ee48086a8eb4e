#include "journal/journal_import.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <sstream>
#include <unordered_map>

#include <sodium.h>

#include "core/format.h"
#include "journal/fund_balance.h"
#include "store/key_counters.h"
#include "store/statement.h"

namespace mb::journal {

namespace {

enum Column {
  kTxn,
  kDate,
  kClass,
  kReference,
  kName,
  kMemo,
  kControl,
  kSide,
  kAccount,
  kAmount,
  kDescription,
  kColumnCount
};
constexpr std::array<std::string_view, kColumnCount> kColumnNames{
    "txn",     "date", "class",   "reference", "name",       "memo",
    "control", "side", "account", "amount",    "description"};

// Problems kept of one import; a file wrong on every line must not fill the memory.
constexpr size_t kProblemsKept = 1000;

bool Blank(const CsvRow& r) {
  for (const auto& f : r.fields)
    if (!Trim(f).empty()) return false;
  return true;
}

std::string_view ColumnName(Column c) { return kColumnNames[static_cast<size_t>(c)]; }

// The data rows of a journal file with their txn, after the header.
class JournalRowReader {
 public:
  explicit JournalRowReader(std::istream& in) : csv_(in) { index_.fill(-1); }

  // Reads and checks the header row.
  bool ReadHeader(std::vector<PostProblem>& problems) {
    CsvRow header;
    if (!csv_.Next(header)) {
      problems.push_back(csv_.Problem() ? *csv_.Problem()
                                        : PostProblem{0, "The file holds no header row."});
      return false;
    }
    width_ = header.fields.size();
    const size_t before = problems.size();
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const std::string name = ToLower(Trim(header.fields[i]));
      bool known = false;
      for (int c = 0; c < kColumnCount; ++c) {
        if (name != kColumnNames[static_cast<size_t>(c)]) continue;
        known = true;
        if (index_[static_cast<size_t>(c)] >= 0)
          problems.push_back({header.line, Sprintf("The column '%s' is named twice.", name)});
        index_[static_cast<size_t>(c)] = static_cast<int>(i);
      }
      if (!known)
        problems.push_back({header.line, Sprintf("'%s' is not a column of a journal file.",
                                                 Trim(header.fields[i]))});
    }
    for (int c = 0; c < kColumnCount; ++c)
      if (index_[static_cast<size_t>(c)] < 0)
        problems.push_back({header.line, Sprintf("The column '%s' is missing.",
                                                 std::string(ColumnName(Column(c))))});
    return problems.size() == before;
  }

  // The next row of the right width with a txn; rows without are reported and passed by.
  // False at the end (a quote left open is then in QuoteProblem()).
  bool Next(CsvRow& row, std::string& txn, std::vector<PostProblem>& problems) {
    while (csv_.Next(row)) {
      if (row.fields.size() != width_) {
        problems.push_back({row.line, Sprintf("The row has %d fields; the header has %d.",
                                              row.fields.size(), width_)});
        continue;
      }
      txn = Trim(Get(row, kTxn));
      if (txn.empty()) {
        problems.push_back({row.line, "The txn of the row is missing."});
        continue;
      }
      return true;
    }
    return false;
  }
  const std::optional<PostProblem>& QuoteProblem() const { return csv_.Problem(); }

  const std::string& Get(const CsvRow& r, Column c) const {
    return r.fields[static_cast<size_t>(index_[static_cast<size_t>(c)])];
  }

  PostRequest Start(const CsvRow& r) const {
    PostRequest t;
    t.sourceLine = r.line;
    t.date = Get(r, kDate);
    t.journalClass = Get(r, kClass);
    t.reference = Get(r, kReference);
    t.name = Get(r, kName);
    t.memo = Get(r, kMemo);
    t.control = Get(r, kControl);
    t.side = Get(r, kSide);
    return t;
  }

  // A later row of transaction t may leave its header values empty, not contradict them.
  void CheckSameHeader(const PostRequest& t, const CsvRow& r, const std::string& txn,
                       std::vector<PostProblem>& problems) const {
    const std::pair<Column, const std::string*> same[] = {
        {kDate, &t.date}, {kClass, &t.journalClass}, {kReference, &t.reference},
        {kName, &t.name}, {kMemo, &t.memo},          {kControl, &t.control},
        {kSide, &t.side}};
    for (const auto& [c, first] : same) {
      const std::string here = Trim(Get(r, c));
      if (!here.empty() && here != Trim(*first))
        problems.push_back(
            {r.line, Sprintf("Transaction %s has %s '%s' here but '%s' on line %d.", txn,
                             std::string(ColumnName(c)), here, Trim(*first), t.sourceLine)});
    }
  }

  void AddLine(PostRequest& t, CsvRow& r) const {
    PostLine l;
    l.account = std::move(r.fields[static_cast<size_t>(index_[kAccount])]);
    l.amount = std::move(r.fields[static_cast<size_t>(index_[kAmount])]);
    l.description = std::move(r.fields[static_cast<size_t>(index_[kDescription])]);
    l.sourceLine = r.line;
    t.lines.push_back(std::move(l));
  }

 private:
  CsvReader csv_;
  std::array<int, kColumnCount> index_{};
  size_t width_ = 0;
};

uint64_t Hash64(std::string_view s) { return std::hash<std::string_view>{}(s); }

// Consecutive values of a DB_HKEYS counter taken a block at a time inside the import's
// write scope; Finish() gives back what was taken and not used, so the counter ends where
// single takes would have left it.
class BlockCounter {
 public:
  BlockCounter(JournalStore& store, std::string name, int64_t start, int64_t block)
      : store_(store), name_(std::move(name)), start_(start), block_(block) {}

  int64_t Take(int64_t count) {
    while (next_ + count > end_) {
      const int64_t size = std::max(block_, count);
      const int64_t first = store_.TakeKeys(name_, start_, size);
      if (first != end_) next_ = first;  // the first block (or someone else took values)
      end_ = first + size;
    }
    const int64_t first = next_;
    next_ += count;
    return first;
  }

  void Finish() {
    if (next_ < end_)
      store::KeyCounters(store_.Db()).Take(name_, start_, store::KeyCounters::Mode::Set, next_ - 1);
    end_ = next_;
  }

 private:
  JournalStore& store_;
  std::string name_;
  int64_t start_, block_;
  int64_t next_ = 0, end_ = 0;
};

// Writes new transactions as the posting engine's save writes them (rows through the
// journal store, memo, fund-balancing transaction with its "D" reference), without the
// savepoint, the datasets and the single counter takes of a save of its own: the import's
// write scope is the one scope of all of them.
class ImportWriter {
 public:
  ImportWriter(TqxSrcJrnl& engine, store::Database& db, std::function<void(WritePoint)> hook)
      : store_(engine.Store()),
        hook_(std::move(hook)),
        accumulator_(accounts_),
        transactions_(store_, std::string(store::counters::kTransaction),
                      store::counters::kTransactionStart, 1024),
        rows_(store_, std::string(store::counters::kJournalRow), store::counters::kJournalRowStart,
              8192) {
    accounts_.Load(db);
    today_ = engine.Today();
    user_ = engine.ControlFields.UserId;
  }

  // Returns the new transaction's handle; adds the rows written to `rows`.
  int64_t Write(const PreparedPosting& p, int64_t& rows) {
    const int64_t h = transactions_.Take(1);
    int64_t key = rows_.Take(static_cast<int64_t>(p.lines.size()));
    const int64_t cls = JrnlClassNumber(p.journalClass);
    accumulator_.Clear();
    for (const auto& l : p.lines) {
      JournalRow r;
      r.Pkey_Journal = key++;
      r.Key_Transaction = h;
      if (p.control != 0) {
        // The control account on its side, the line's account on the other.
        const bool controlDebit = p.side == TisDBCR::isDebit;
        r.FKey_AccountNumber_Debit = controlDebit ? p.control : l.account;
        r.FKey_AccountNumber_Credit = controlDebit ? l.account : p.control;
        r.Amount = l.amount;
      } else {
        // A one-sided row: a positive amount debits the account, a negative one credits it.
        const bool debit = !l.amount.IsNegative();
        r.FKey_AccountNumber_Debit = debit ? l.account : 0;
        r.FKey_AccountNumber_Credit = debit ? 0 : l.account;
        r.Amount = l.amount.Abs();
      }
      r.DateOfTransaction = p.date;
      r.Reference = p.reference;
      r.Hkey_JournalClass = cls;
      r.Fkey_Name = p.name;
      r.Description = l.description;
      r.FKey_UserId_PostedBy = r.FKey_UserId_ModifiedBy = user_;
      r.DateOriginallyPosted = r.DateLastModified = today_;
      accumulator_.Update(r, h, user_, today_);
      store_.Insert(r);
      ++rows;
    }
    Reached(WritePoint::AfterRows);
    store_.WriteMemo(h, p.memo);
    Reached(WritePoint::BeforeFundBalancing);

    std::vector<JournalRow> balancing = accumulator_.Rows();
    for (auto& m : accumulator_.TakeMessages())
      if (std::find(messages_.begin(), messages_.end(), m) == messages_.end())
        messages_.push_back(std::move(m));
    if (!balancing.empty()) {
      const int64_t fb = transactions_.Take(1);
      int64_t fbKey = rows_.Take(static_cast<int64_t>(balancing.size()));
      const std::string ref = Reference(accumulator_.FirstDate());
      for (auto& r : balancing) {
        r.Pkey_Journal = fbKey++;
        r.Key_Transaction = fb;
        r.Reference = ref;
        store_.Insert(r);
        ++rows;
      }
      store_.WriteMemo(fb, balancing.back().Description);
    }
    return h;
  }

  // Gives back the handles taken and not used; still inside the write scope.
  void Finish() {
    transactions_.Finish();
    rows_.Finish();
    for (auto& [name, counter] : references_) counter.Finish();
  }

  void Reached(WritePoint point) {
    if (hook_) hook_(point);
  }
  // The fund-balancing messages, each once.
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  // "D0126-001": as the engine's MakeReference, the number from the month's counter.
  std::string Reference(Date d) {
    const std::string name = Sprintf("D%02d%02d", d.Month(), d.Year() % 100);
    auto it = references_.find(name);
    if (it == references_.end()) it = references_.try_emplace(name, store_, name, 1, 256).first;
    return Sprintf("%s-%03d", name, it->second.Take(1));
  }

  JournalStore& store_;
  std::function<void(WritePoint)> hook_;
  AccountFundMap accounts_;
  FundBalanceAccumulator accumulator_;
  BlockCounter transactions_, rows_;
  std::map<std::string, BlockCounter> references_;
  std::vector<std::string> messages_;
  Date today_;
  int64_t user_ = 0;
};

}  // namespace

// --- CSV ----------------------------------------------------------------------------------

CsvReader::CsvReader(std::istream& in) : in_(in), buffer_(1 << 20, '\0') {}

bool CsvReader::Fill() {
  if (pos_ < size_) return true;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  size_ = static_cast<size_t>(in_.gcount());
  pos_ = 0;
  if (!started_) {
    started_ = true;
    // A byte-order mark some programs write.
    if (size_ >= 3 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
  }
  return pos_ < size_;
}

int CsvReader::Get() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

int CsvReader::Peek() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool CsvReader::Next(CsvRow& row) {
  if (problem_) return false;
  for (;;) {
    row.line = line_;
    row.fields.clear();
    std::string field;
    bool quoted = false, fieldStarted = false, any = false;
    int quoteLine = 0;
    for (;;) {
      const int c = Get();
      if (c < 0) {
        if (quoted) {
          problem_ = PostProblem{quoteLine, "A quoted field is not closed."};
          return false;
        }
        if (!any) return false;
        row.fields.push_back(std::move(field));
        break;
      }
      any = true;
      if (quoted) {
        if (c == '"') {
          if (Peek() == '"') {
            Get();
            field += '"';
          } else {
            quoted = false;
          }
        } else {
          if (c == '\n') ++line_;
          field += static_cast<char>(c);
        }
        continue;
      }
      if (c == '"' && !fieldStarted && field.empty()) {
        quoted = true;
        fieldStarted = true;
        quoteLine = line_;
      } else if (c == ',') {
        row.fields.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && Peek() == '\n') Get();
        ++line_;
        row.fields.push_back(std::move(field));
        break;
      } else {
        field += static_cast<char>(c);
        fieldStarted = true;
      }
    }
    if (!Blank(row)) return true;
  }
}

std::vector<CsvRow> ParseCsv(std::string_view text, std::vector<PostProblem>& problems) {
  std::istringstream in{std::string(text)};
  CsvReader reader(in);
  std::vector<CsvRow> rows;
  CsvRow row;
  while (reader.Next(row)) rows.push_back(std::move(row));
  if (reader.Problem()) {
    problems.push_back(*reader.Problem());
    return {};
  }
  return rows;
}

JournalFile ReadJournalFile(std::string_view text) {
  JournalFile file;
  std::istringstream in{std::string(text)};
  JournalRowReader reader(in);
  if (!reader.ReadHeader(file.problems)) return file;
  std::map<std::string, size_t> byTxn;
  CsvRow r;
  std::string txn;
  while (reader.Next(r, txn, file.problems)) {
    auto [it, inserted] = byTxn.try_emplace(txn, file.transactions.size());
    if (inserted) {
      file.transactions.push_back(reader.Start(r));
    } else {
      reader.CheckSameHeader(file.transactions[it->second], r, txn, file.problems);
    }
    reader.AddLine(file.transactions[it->second], r);
  }
  if (reader.QuoteProblem()) {
    file.problems = {*reader.QuoteProblem()};
    file.transactions.clear();
  }
  return file;
}

std::string ImportDigest(const PreparedPosting& p) {
  std::string key = Sprintf("%s|%d|%s|%d|%d|%d", p.date.ToIso(), JrnlClassNumber(p.journalClass),
                            p.reference, p.name, p.control, p.side == TisDBCR::isDebit ? 0 : 1);
  for (const auto& l : p.lines) key += Sprintf("|%d:%d", l.account, l.amount.Raw());
  if (sodium_init() < 0) throw Error("The hashing library could not be started.");
  std::array<unsigned char, 32> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(key.data()),
                     key.size(), nullptr, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(hash.size() * 2);
  for (unsigned char b : hash) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// --- Import --------------------------------------------------------------------------------

ImportResult ImportJournal(company::CompanyServices& services, std::string_view text,
                           Progress& progress, const ImportOptions& options) {
  std::istringstream in{std::string(text)};
  return ImportJournal(services, in, progress, options);
}

ImportResult ImportJournal(company::CompanyServices& services, std::istream& in, Progress& progress,
                           const ImportOptions& options) {
  ImportResult result;
  auto& problems = result.problems;
  size_t problemsFound = 0;
  auto addProblems = [&](std::vector<PostProblem>& found) {
    for (auto& p : found) {
      ++problemsFound;
      if (problems.size() < kProblemsKept) problems.push_back(std::move(p));
    }
    found.clear();
  };
  auto finishProblems = [&] {
    if (problemsFound > problems.size())
      problems.push_back({0, Sprintf("%d problems in all; the first %d are listed.", problemsFound,
                                     problems.size())});
  };

  // Pass 1: the shape of every row, the classes named, and a hash of the txn of every run
  // (a stretch of consecutive rows with one txn), 8 bytes a transaction: a txn with several
  // runs is held in pass 2 until its last run.
  std::vector<uint64_t> runs;
  std::set<TJrnlEnum> classes;
  {
    std::vector<PostProblem> found;
    JournalRowReader reader(in);
    if (!reader.ReadHeader(found)) {
      addProblems(found);
      return result;
    }
    CsvRow r;
    std::string txn, runTxn, lastClass;
    while (reader.Next(r, txn, found)) {
      if (runs.empty() || txn != runTxn) {
        runs.push_back(Hash64(txn));
        runTxn = txn;
      }
      const std::string& classText = reader.Get(r, kClass);
      if (!classText.empty() && classText != lastClass) {
        lastClass = classText;
        if (const auto c = ParseJrnlClass(classText); c && *c != TJrnlEnum::jeINVALID)
          classes.insert(*c);
      }
      addProblems(found);
    }
    addProblems(found);
    if (reader.QuoteProblem()) {
      problems = {*reader.QuoteProblem()};
      return result;
    }
    if (!problems.empty()) {
      finishProblems();
      return result;
    }
  }
  if (runs.empty()) {
    problems.push_back({0, "The file holds no transactions."});
    return result;
  }
  // The runs of every txn seen in more than one run; the rest go with the run list.
  std::unordered_map<uint64_t, size_t> spreadRuns;
  size_t transactionCount = runs.size();
  const size_t runCount = runs.size();
  uint64_t runSum = 0;
  {
    std::sort(runs.begin(), runs.end());
    for (size_t i = 0; i < runs.size(); ++i) {
      runSum += runs[i];
      if (i > 0 && runs[i] == runs[i - 1]) {
        auto [it, inserted] = spreadRuns.try_emplace(runs[i], 1);
        ++it->second;
        --transactionCount;
      }
    }
    std::vector<uint64_t>().swap(runs);
  }
  if (options.checkClasses) options.checkClasses(classes);

  // Pass 2.
  in.clear();
  in.seekg(0);
  if (!in) throw Error("The journal file cannot be read a second time.");
  JournalRowReader reader(in);
  {
    std::vector<PostProblem> header;
    if (!reader.ReadHeader(header)) throw Error("The journal file changed while it was read.");
  }
  JournalPoster poster(services);
  TqxSrcJrnl& engine = poster.Engine();
  JournalStore& journal = engine.Store();
  store::Database& db = services.CompanyDb();
  ImportWriter writer(engine, db, options.writePointHook);
  // The import touches index pages all over the books: read through the memory map, every
  // one would stay resident to the end. Through the page cache the memory stays bounded.
  struct MapOff {
    store::Database& db;
    int64_t size;
    ~MapOff() {
      try {
        db.Execute("PRAGMA mmap_size=" + std::to_string(size));
      } catch (...) {
      }
    }
  } mapOff{db, db.ScalarValue("PRAGMA mmap_size").AsInteger()};
  db.Execute("PRAGMA mmap_size=0");
  store::WriteScope scope(db);
  // The period balances gather in memory and are written once before the commit; nothing in
  // the import rolls back part of the scope, so the batch may span it whole.
  JournalStore::PeriodBatch periodBatch(journal);
  // Read inside the write scope: a second import running at the same time waits here and
  // then sees what the first one left. Digests this import records come after the last
  // one there is now.
  const int64_t lastDigestBefore =
      db.ScalarValue("SELECT COALESCE(max(rowid), 0) FROM \"JournalImportDigest\"").AsInteger();
  store::Statement countBefore(db,
                               "SELECT count(*) FROM \"JournalImportDigest\" WHERE \"Digest\" = "
                               "?1 AND rowid <= ?2");
  std::unordered_map<std::string, int64_t> seenInFile;  // digests the books held before

  // Digests are written in blocks in key order: one after another they land on the same
  // index pages instead of one random page each. Only the digests the books held before the
  // import are looked up, so writing them later changes no answer.
  struct PendingDigest {
    std::array<char, 64> digest;
    int64_t transaction;
  };
  static constexpr size_t kDigestBlock = 65536;
  std::vector<PendingDigest> pendingDigests;
  pendingDigests.reserve(kDigestBlock);
  auto writeDigests = [&] {
    std::sort(pendingDigests.begin(), pendingDigests.end(),
              [](const PendingDigest& a, const PendingDigest& b) { return a.digest < b.digest; });
    const Date today = engine.Today();
    for (const auto& d : pendingDigests)
      journal.RecordImport(std::string(d.digest.data(), d.digest.size()), d.transaction, today);
    pendingDigests.clear();
  };

  struct Pending {
    PostRequest request;
    bool complete = false;
  };
  std::deque<Pending> queue;
  std::unordered_map<std::string, Pending*> open;  // txns spread over several runs
  std::vector<PostProblem> found;
  ProgressScope bar(progress, "Importing journal", static_cast<int>(transactionCount));

  auto process = [&](PostRequest& request) {
    PreparedPosting p;
    std::vector<PostProblem> prepared = poster.Prepare(request, p);
    for (size_t i = 0; prepared.empty() && i < p.lines.size(); ++i)
      if (p.lines[i].amount.Abs() > kLargestLineAmount)
        prepared.push_back({request.lines[i].sourceLine,
                            Sprintf(std::string(src_jrnl_text::kAmountTooLarge),
                                    p.lines[i].amount.Format(), kLargestLineAmount.Format())});
    addProblems(prepared);
    bar.Step();
    if (problemsFound > 0) return;  // checking goes on; nothing more is written
    const std::string digest = ImportDigest(p);
    if (!options.allowDuplicates) {
      countBefore.Reset();
      countBefore.Bind(1, Value(digest));
      countBefore.Bind(2, Value(lastDigestBefore));
      const int64_t before = countBefore.Step() ? countBefore.ColumnInt(0) : 0;
      if (before > 0 && ++seenInFile[digest] <= before) {
        ++result.skipped;
        return;
      }
    }
    const int64_t h = writer.Write(p, result.rows);
    pendingDigests.push_back({{}, h});
    std::copy(digest.begin(), digest.end(), pendingDigests.back().digest.begin());
    if (pendingDigests.size() >= kDigestBlock) writeDigests();
    ++result.transactions;
  };
  auto flush = [&] {
    while (!queue.empty() && queue.front().complete) {
      process(queue.front().request);
      queue.pop_front();
    }
  };

  CsvRow r;
  std::string txn, runTxn;
  Pending* current = nullptr;
  bool inRun = false, completesWithRun = true;
  size_t run = 0;
  uint64_t sum = 0;
  auto endRun = [&] {
    if (inRun && completesWithRun) {
      current->complete = true;
      open.erase(runTxn);
    }
    flush();
  };
  while (reader.Next(r, txn, found)) {
    if (!inRun || txn != runTxn) {
      endRun();
      if (inRun) ++run;
      inRun = true;
      runTxn = txn;
      const uint64_t hash = Hash64(txn);
      sum += hash;
      const auto spread = spreadRuns.find(hash);
      completesWithRun = spread == spreadRuns.end() || --spread->second == 0;
      if (auto it = open.find(txn); it != open.end()) {
        current = it->second;
        reader.CheckSameHeader(current->request, r, txn, found);
      } else {
        queue.push_back({reader.Start(r), false});
        current = &queue.back();
        if (spread != spreadRuns.end()) open[txn] = current;
      }
    } else {
      reader.CheckSameHeader(current->request, r, txn, found);
    }
    reader.AddLine(current->request, r);
    addProblems(found);
  }
  addProblems(found);
  endRun();
  if (reader.QuoteProblem() || run + 1 != runCount || sum != runSum)
    throw Error("The journal file changed while it was read.");
  for (auto& p : queue) p.complete = true;  // only when two txns share a hash
  flush();

  if (problemsFound > 0) {
    finishProblems();
    result.transactions = result.skipped = 0;
    result.rows = 0;
    return result;  // the scope rolls everything back
  }
  writer.Finish();
  writeDigests();
  periodBatch.Flush();
  writer.Reached(WritePoint::BeforeCommit);
  scope.Commit();
  for (const auto& m : writer.Messages()) services.GetPrompts().Information(m);
  return result;
}

}  // namespace mb::journal
