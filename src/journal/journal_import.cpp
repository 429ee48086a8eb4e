#include "journal/journal_import.h"

#include <array>
#include <map>

#include <sodium.h>

#include "core/format.h"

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

bool Blank(const CsvRow& r) {
  for (const auto& f : r.fields)
    if (!Trim(f).empty()) return false;
  return true;
}

}  // namespace

std::vector<CsvRow> ParseCsv(std::string_view text, std::vector<PostProblem>& problems) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  int line = 1;
  row.line = 1;
  bool quoted = false, fieldStarted = false;
  int quoteLine = 0;
  size_t i = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark some programs write
  auto endField = [&] {
    row.fields.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    rows.push_back(std::move(row));
    row = CsvRow{};
    row.line = line;
  };
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"' && !fieldStarted && field.empty()) {
      quoted = true;
      fieldStarted = true;
      quoteLine = line;
    } else if (c == ',') {
      endField();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      endRow();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (quoted) {
    problems.push_back({quoteLine, "A quoted field is not closed."});
    return {};
  }
  if (fieldStarted || !field.empty() || !row.fields.empty()) endRow();
  std::vector<CsvRow> kept;
  for (auto& r : rows)
    if (!Blank(r)) kept.push_back(std::move(r));
  return kept;
}

JournalFile ReadJournalFile(std::string_view text) {
  JournalFile file;
  std::vector<CsvRow> rows = ParseCsv(text, file.problems);
  if (!file.problems.empty()) return file;
  if (rows.empty()) {
    file.problems.push_back({0, "The file holds no header row."});
    return file;
  }
  const CsvRow& header = rows.front();
  std::array<int, kColumnCount> index;
  index.fill(-1);
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string name = ToLower(Trim(header.fields[i]));
    bool known = false;
    for (int c = 0; c < kColumnCount; ++c) {
      if (name != kColumnNames[static_cast<size_t>(c)]) continue;
      known = true;
      if (index[static_cast<size_t>(c)] >= 0) {
        file.problems.push_back({header.line, Sprintf("The column '%s' is named twice.", name)});
      }
      index[static_cast<size_t>(c)] = static_cast<int>(i);
    }
    if (!known)
      file.problems.push_back({header.line, Sprintf("'%s' is not a column of a journal file.",
                                                    Trim(header.fields[i]))});
  }
  for (int c = 0; c < kColumnCount; ++c)
    if (index[static_cast<size_t>(c)] < 0)
      file.problems.push_back(
          {header.line, Sprintf("The column '%s' is missing.",
                                std::string(kColumnNames[static_cast<size_t>(c)]))});
  if (!file.problems.empty()) return file;

  std::map<std::string, size_t> byTxn;
  for (size_t k = 1; k < rows.size(); ++k) {
    const CsvRow& r = rows[k];
    if (r.fields.size() != header.fields.size()) {
      file.problems.push_back({r.line, Sprintf("The row has %d fields; the header has %d.",
                                               r.fields.size(), header.fields.size())});
      continue;
    }
    auto get = [&](Column c) {
      return r.fields[static_cast<size_t>(index[static_cast<size_t>(c)])];
    };
    const std::string txn = Trim(get(kTxn));
    if (txn.empty()) {
      file.problems.push_back({r.line, "The txn of the row is missing."});
      continue;
    }
    auto [it, inserted] = byTxn.try_emplace(txn, file.transactions.size());
    if (inserted) {
      PostRequest t;
      t.sourceLine = r.line;
      t.date = get(kDate);
      t.journalClass = get(kClass);
      t.reference = get(kReference);
      t.name = get(kName);
      t.memo = get(kMemo);
      t.control = get(kControl);
      t.side = get(kSide);
      file.transactions.push_back(std::move(t));
    } else {
      const PostRequest& t = file.transactions[it->second];
      const std::pair<Column, const std::string*> same[] = {
          {kDate, &t.date}, {kClass, &t.journalClass}, {kReference, &t.reference},
          {kName, &t.name}, {kMemo, &t.memo},          {kControl, &t.control},
          {kSide, &t.side}};
      for (const auto& [c, first] : same) {
        const std::string here = get(c);
        if (!Trim(here).empty() && Trim(here) != Trim(*first))
          file.problems.push_back(
              {r.line, Sprintf("Transaction %s has %s '%s' here but '%s' on line %d.", txn,
                               std::string(kColumnNames[static_cast<size_t>(c)]), Trim(here),
                               Trim(*first), t.sourceLine)});
      }
    }
    PostLine l;
    l.account = get(kAccount);
    l.amount = get(kAmount);
    l.description = get(kDescription);
    l.sourceLine = r.line;
    file.transactions[it->second].lines.push_back(std::move(l));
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

ImportResult ImportJournal(company::CompanyServices& services, std::string_view text,
                           Progress& progress, const ImportOptions& options) {
  ImportResult result;
  JournalFile file = ReadJournalFile(text);
  if (!file.problems.empty()) {
    result.problems = std::move(file.problems);
    return result;
  }
  if (file.transactions.empty()) {
    result.problems.push_back({0, "The file holds no transactions."});
    return result;
  }
  JournalPoster poster(services);
  std::vector<PreparedPosting> prepared(file.transactions.size());
  for (size_t i = 0; i < file.transactions.size(); ++i)
    for (auto& p : poster.Prepare(file.transactions[i], prepared[i]))
      result.problems.push_back(std::move(p));
  if (!result.problems.empty()) return result;

  store::Database& db = services.CompanyDb();
  TqxSrcJrnl& engine = poster.Engine();
  NullProgress quiet;
  engine.SetProgress(quiet);
  engine.SetBatch(true);
  engine.SetWritePointHook(options.writePointHook);
  JournalStore& journal = engine.Store();
  const auto countRows = [&] {
    return db.ScalarValue("SELECT count(*) FROM \"qxJournal_V1\"").AsInteger();
  };
  const int64_t before = countRows();
  store::WriteScope scope(db);
  // Read inside the write scope: a second import running at the same time waits here and
  // then sees what the first one left.
  std::vector<std::string> digests(prepared.size());
  std::vector<bool> skip(prepared.size(), false);
  std::map<std::string, int64_t> seenInFile;
  for (size_t i = 0; i < prepared.size(); ++i) {
    digests[i] = ImportDigest(prepared[i]);
    const int64_t occurrence = ++seenInFile[digests[i]];
    if (!options.allowDuplicates && occurrence <= journal.ImportedCount(digests[i])) {
      skip[i] = true;
      ++result.skipped;
    }
  }
  {
    ProgressScope bar(progress, "Importing journal",
                      static_cast<int>(prepared.size() - result.skipped));
    for (size_t i = 0; i < prepared.size(); ++i) {
      if (skip[i]) continue;
      const int64_t h = poster.Post(prepared[i]);
      if (h == 0) {
        result.problems.push_back({file.transactions[i].sourceLine,
                                   "The transaction was refused; nothing of the file was stored."});
        result.skipped = 0;
        return result;
      }
      journal.RecordImport(digests[i], h, engine.Today());
      ++result.transactions;
      bar.Step();
    }
  }
  result.rows = countRows() - before;
  scope.Commit();
  return result;
}

}  // namespace mb::journal
