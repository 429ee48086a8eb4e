/*
 * Converts report sets between their stored form and a sectioned text file, so that a set can move
 * between companies. WriteSetFile and ReadSetFile work only on text. ExportSegmentSet and
 * ExportStatementSet build a SetFile from the database, and ImportSetFile stores one. Segment
 * handles differ per chart, so export turns each handle into a level:number reference through
 * SegmentRef, and import turns references back into handles with ResolveSegmentRef. Both read the
 * Segments table. Cost-centre-group keys beginning with '[' pass through unchanged in both
 * directions, and statement sets carry their tree text as it is.
 */
#include "reports/sets/set_files.h"

#include "accounts/account_structure.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "reports/sets/comma_text.h"
#include "reports/sets/print_group_tree.h"
#include "reports/sets/statement_sets.h"
#include "store/query.h"

namespace mb::reports::sets {

namespace {

constexpr std::string_view kHeader = "[Mirabook Report Set]";
// Indexed by segment level minus one, so level 1 is "fund" and level 6 is "sub"; SegmentRef and
// ResolveSegmentRef both depend on this order.
constexpr const char* kLevels[] = {"fund", "cc1", "cc2", "cc3", "object", "sub"};

// One Segments row; parent is 0 when FKey_Parent is null.
struct SegmentRow {
  int level = 0;
  int64_t number = 0;
  int64_t parent = 0;
};

// Returns nullopt when no row has that handle.
std::optional<SegmentRow> ReadSegment(store::Database& books, int64_t handle) {
  store::Query q(books,
                 "SELECT \"Segment\", \"SegmentNumber\", \"FKey_Parent\" FROM \"Segments\" "
                 "WHERE \"PKey_Segment\" = :h");
  q.SetParam("h", Value(handle));
  q.Open();
  if (q.Eof()) return std::nullopt;
  return SegmentRow{static_cast<int>(q.FieldAt(0).AsInteger()), q.FieldAt(1).AsInteger(),
                    q.FieldAt(2).IsNull() ? 0 : q.FieldAt(2).AsInteger()};
}

// Accepts only 1 to 12 ASCII digits with no sign or blanks, so the result is at most 999999999999
// and cannot overflow int64; "0042" gives 42, while "" or "-1" give nullopt.
std::optional<int64_t> ParseNumber(std::string_view t) {
  if (t.empty() || t.size() > 12) return std::nullopt;
  int64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A grouping value for the file: a handle becomes a reference, a key stays.
std::string ToRef(store::Database& books, const std::string& value) {
  // A value beginning with '[' is kept. A digit string is read as a handle. Any other text, or a
  // handle the chart lacks, becomes "", which ExportSegmentSet treats as a segment that is gone.
  if (!value.empty() && value[0] == '[') return value;
  auto h = ParseNumber(value);
  return h ? SegmentRef(books, *h) : std::string();
}

// Prefixes CheckText's message with the file line number and throws it.
void CheckLine(int lineNo, std::string_view field, std::string_view text, size_t width) {
  if (auto m = CheckText(field, text, width))
    throw Error(Sprintf("Set file line %d: %s", lineNo, *m));
}

}  // namespace

// Builds "level:number"; for example, a level-5 row numbered 6100 gives "object:6100". An unknown
// handle, a level outside 1..6, or a sub-account whose parent row is missing gives "", the value
// callers test for.
std::string SegmentRef(store::Database& books, int64_t handle) {
  auto row = ReadSegment(books, handle);
  if (!row || row->level < 1 || row->level > 6) return {};
  std::string ref = std::string(kLevels[row->level - 1]) + ":";
  // A sub-account is found only together with its parent, so the parent object code's number goes
  // first, separated by '/'.
  if (row->level == accounts::kSubAccountLevel) {
    auto parent = ReadSegment(books, row->parent);
    if (!parent) return {};
    ref += std::to_string(parent->number) + "/";
  }
  return ref + std::to_string(row->number);
}

// Inverse of SegmentRef. The level name matches ignoring case, so "Fund:2" finds the fund numbered
// 2. Returns nullopt for a missing colon, an unknown level, a non-digit number or no matching row.
std::optional<int64_t> ResolveSegmentRef(store::Database& books, std::string_view ref) {
  const size_t colon = ref.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string levelText = ToLower(ref.substr(0, colon));
  int level = 0;
  for (int i = 0; i < 6; ++i)
    if (levelText == kLevels[i]) level = i + 1;
  if (level == 0) return std::nullopt;
  std::string_view rest = ref.substr(colon + 1);
  int64_t parent = -1;
  // For a sub-account, the text before '/' names the parent object code, which is looked up first;
  // its handle then narrows the final query to the sub-account under that object code.
  if (level == accounts::kSubAccountLevel) {
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto object = ParseNumber(rest.substr(0, slash));
    if (!object) return std::nullopt;
    const Value p = books.ScalarValue(
        "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND "
        "\"SegmentNumber\" = :n",
        {{"l", Value(accounts::kObjectCodeLevel)}, {"n", Value(*object)}});
    if (p.IsEmpty()) return std::nullopt;
    parent = p.AsInteger();
    rest = rest.substr(slash + 1);
  }
  auto number = ParseNumber(rest);
  if (!number) return std::nullopt;
  std::string sql =
      "SELECT \"PKey_Segment\" FROM \"Segments\" WHERE \"Segment\" = :l AND \"SegmentNumber\" = :n";
  store::Params params{{"l", Value(level)}, {"n", Value(*number)}};
  // parent stays -1 for other levels, so no parent condition is added.
  if (parent >= 0) {
    sql += " AND \"FKey_Parent\" = :p";
    params.push_back({"p", Value(parent)});
  }
  const Value h = books.ScalarValue(sql, params);
  if (h.IsEmpty()) return std::nullopt;
  return h.AsInteger();
}

// Lines end in CRLF. A statement file gets Description, ReportType and the [Tree] section. A
// segment file gets [Groupings], one comma-text line per entry, and [Exclusions], one reference
// per line.
std::string WriteSetFile(const SetFile& f) {
  std::string out = std::string(kHeader) + "\r\n";
  const bool statement = f.kind == SetFile::Kind::Statement;
  out += std::string("Kind=") + (statement ? "statement" : "segment") + "\r\n";
  out += "Name=" + f.name + "\r\n";
  if (statement) {
    out += "Description=" + f.description + "\r\n";
    out += "ReportType=" + std::to_string(f.reportType) + "\r\n";
    out += "[Tree]\r\n";
    out += f.treeData;
    // Tree text is written verbatim; a CRLF is added only when it does not already end in a
    // newline, so the next section starts on its own line.
    if (!f.treeData.empty() && f.treeData.back() != '\n') out += "\r\n";
  } else {
    out += "[Groupings]\r\n";
    for (const GroupingEntry& e : f.groupings)
      out += JoinCommaText({"hSegment=" + e.segment, "hAlias=" + e.alias, "LongName=" + e.longName,
                            "ShortName=" + e.shortName}) +
             "\r\n";
    out += "[Exclusions]\r\n";
    for (const std::string& x : f.exclusions) out += x + "\r\n";
  }
  return out;
}

// Splits on LF and drops a trailing CR, so LF and CRLF files both read; lineNo counts from 1 for
// messages. Every problem throws, and no partial result is returned.
SetFile ReadSetFile(std::string_view text) {
  if (!IsValidUtf8(text)) throw Error("Set file line 1: the file is not UTF-8 text");
  SetFile f;
  std::string section;
  std::string tree;
  bool headerSeen = false, kindSeen = false, nameSeen = false;
  int lineNo = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // On the first line only, a fixed three-byte prefix is removed before the header test.
    if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    const std::string trimmed = Trim(line);
    // A line that is exactly one of the four section names switches the current section; later
    // lines go to it, and a section named twice simply gathers more lines.
    if (trimmed == kHeader || trimmed == "[Tree]" || trimmed == "[Groupings]" ||
        trimmed == "[Exclusions]") {
      if (trimmed == kHeader) {
        if (lineNo != 1) throw Error(Sprintf("Set file line %d: a second header", lineNo));
        headerSeen = true;
      } else if (!headerSeen) {
        // A section name, or any other line, before the header ends reading; the header check
        // after the loop then throws.
        break;
      }
      section = trimmed;
      continue;
    }
    if (!headerSeen) break;
    if (section == kHeader) {
      if (trimmed.empty()) continue;
      // The value is split at the first '=', so it may itself contain '='. Keys ignore case, a
      // repeated key keeps the last value, and an unknown key throws.
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos)
        throw Error(Sprintf("Set file line %d: expected Name=value", lineNo));
      const std::string key = Trim(line.substr(0, eq));
      const std::string value = Trim(line.substr(eq + 1));
      if (EqualsNoCase(key, "Kind")) {
        if (EqualsNoCase(value, "statement"))
          f.kind = SetFile::Kind::Statement;
        else if (EqualsNoCase(value, "segment"))
          f.kind = SetFile::Kind::Segment;
        else
          throw Error(Sprintf("Set file line %d: Kind must be statement or segment", lineNo));
        kindSeen = true;
      } else if (EqualsNoCase(key, "Name")) {
        CheckLine(lineNo, "Name", value, kStatementSetNameWidth);
        f.name = value;
        nameSeen = true;
      } else if (EqualsNoCase(key, "Description")) {
        CheckLine(lineNo, "Description", value, kStatementSetDescWidth);
        f.description = value;
      } else if (EqualsNoCase(key, "ReportType")) {
        // ParseNumber rejects signs, so this limits the type to 0, 1 or 2.
        auto n = ParseNumber(value);
        if (!n || *n > 2)
          throw Error(Sprintf("Set file line %d: ReportType must be 0, 1 or 2", lineNo));
        f.reportType = static_cast<int>(*n);
      } else {
        throw Error(Sprintf("Set file line %d: unknown entry %s", lineNo, key));
      }
    } else if (section == "[Tree]") {
      // Tree lines are checked but kept untrimmed, blank lines included, and each is re-ended with
      // CRLF.
      if (auto m = CheckText("Tree", line, 0, TextKind::kMemo))
        throw Error(Sprintf("Set file line %d: %s", lineNo, *m));
      tree.append(line);
      tree += "\r\n";
    } else if (section == "[Groupings]") {
      if (trimmed.empty()) continue;
      CheckLine(lineNo, "Grouping", trimmed, 0);
      try {
        // Each line goes through ReadGroupingText, the same reader ExportSegmentSet applies to
        // stored set text; its error is re-raised with this line's number.
        const auto entries = ReadGroupingText(JoinCommaText({trimmed}));
        f.groupings.insert(f.groupings.end(), entries.begin(), entries.end());
      } catch (const Error& e) {
        throw Error(Sprintf("Set file line %d: %s", lineNo, e.what()));
      }
    } else if (section == "[Exclusions]") {
      if (trimmed.empty()) continue;
      CheckLine(lineNo, "Exclusion", trimmed, 0);
      // Exclusions stay as references here; ImportSetFile resolves them.
      f.exclusions.push_back(trimmed);
    }
  }
  if (!headerSeen) throw Error("Set file line 1: not a report set file");
  // Name must be present and not blank.
  if (!kindSeen || !nameSeen || Trim(f.name).empty())
    throw Error("Set file: Kind and Name are required");
  if (f.kind == SetFile::Kind::Statement) {
    try {
      // Round-trips the collected tree through PrintGroupTree, so the stored text is in the form
      // that class writes, and a tree it cannot read fails at reading time rather than at import.
      f.treeData = PrintGroupTree::FromTreeData(tree).ToTreeData();
    } catch (const Error& e) {
      throw Error(std::string("Set file: ") + e.what());
    }
    if (f.treeData.empty()) throw Error("Set file: the statement set has no tree");
  }
  return f;
}

// Loads the segment set through TdmSetManager with a Prompts object that shows nothing and answers
// No or Cancel, so exporting never waits on a dialog. Returns nullopt when no set has that name.
std::optional<SetFile> ExportSegmentSet(store::Database& books, std::string_view name) {
  class Silent : public Prompts {
   public:
    void Information(std::string_view, std::string_view) override {}
    void Warning(std::string_view, std::string_view) override {}
    void Error(std::string_view, std::string_view) override {}
    bool YesNo(std::string_view, std::string_view) override { return false; }
    Answer YesNoCancel(std::string_view, std::string_view) override { return Answer::Cancel; }
    Answer YesNoAll(std::string_view, std::string_view) override { return Answer::No; }
    std::optional<std::string> InputText(std::string_view, std::string_view, std::string_view,
                                         int) override {
      return std::nullopt;
    }
    void MissingRequiredFields(const std::vector<std::string>&) override {}
  } silent;
  TdmSetManager store(books, silent);
  if (!store.LoadByName(name)) return std::nullopt;
  SetFile f;
  f.kind = SetFile::Kind::Segment;
  f.name = store.State().name;
  for (GroupingEntry e : ReadGroupingText(store.State().text)) {
    e.segment = ToRef(books, e.segment);
    e.alias = ToRef(books, e.alias);
    if (e.segment.empty() || e.alias.empty()) continue;  // names a segment that is gone
    f.groupings.push_back(std::move(e));
  }
  // Excluded segments are read as handles for the set's handle and written as references; any the
  // chart no longer holds are dropped.
  for (int64_t h : TExclusionManager(books).Segments(store.State().handle)) {
    std::string ref = SegmentRef(books, h);
    if (!ref.empty()) f.exclusions.push_back(std::move(ref));
  }
  return f;
}

// Copies the stored row as it is; the tree is not reconciled with the chart.
std::optional<SetFile> ExportStatementSet(store::Database& books, std::string_view name) {
  StatementSetStore store(books);
  auto row = store.Find(name);
  if (!row) return std::nullopt;
  SetFile f;
  f.kind = SetFile::Kind::Statement;
  f.name = row->name;
  f.description = row->description;
  f.reportType = row->reportType;
  f.treeData = row->treeData;
  return f;
}

// A statement set is checked and written in one write transaction. A segment set has its
// references resolved and is saved together with its exclusions. Returns false after showing a
// message when refused.
bool ImportSetFile(store::Database& books, const SetFile& file, Prompts& prompts,
                   const std::optional<std::string>& newName, bool replace) {
  // newName overrides the file's name, and either one is trimmed.
  const std::string name = Trim(newName.value_or(file.name));
  if (file.kind == SetFile::Kind::Statement) {
    if (name.empty()) {
      prompts.Error("You must enter a name before saving this set.  Please try again.");
      return false;
    }
    if (auto m = CheckText("Set Name", name, kStatementSetNameWidth)) {
      prompts.Error(*m);
      return false;
    }
    StatementSetStore store(books);
    store.Open();
    StatementSetRow row{name, file.description, DateTime::Now(), file.reportType, file.treeData};
    store::WriteScope w(books);
    // Looked up inside the write scope, so the check and the write belong to one transaction.
    // Update matches the name ignoring case and keeps the stored spelling.
    if (store.Find(name)) {
      if (!replace) {
        prompts.Error("You have saved a set previously with the name: " + name + ".  " +
                      "Please try again and use a different name.");
        return false;
      }
      store.Update(row);
    } else {
      store.Insert(row);
    }
    w.Commit();
    return true;
  }

  // A segment set: references become this chart's handles.
  std::vector<GroupingEntry> groupings;
  std::vector<int64_t> exclusions;
  bool missing = false;
  // Keys beginning with '[' are kept. A reference becomes the decimal text of its handle, the form
  // the grouping text holds. Returns nullopt when the chart has no such segment.
  auto handleOf = [&](const std::string& ref) -> std::optional<std::string> {
    if (!ref.empty() && ref[0] == '[') return ref;
    auto h = ResolveSegmentRef(books, ref);
    if (!h) return std::nullopt;
    return std::to_string(*h);
  };
  for (const GroupingEntry& e : file.groupings) {
    auto s = handleOf(e.segment);
    // An empty alias takes the segment's own handle.
    auto a = e.alias.empty() ? s : handleOf(e.alias);
    // An entry whose segment or alias is missing is dropped, and a warning is shown after saving.
    if (!s || !a) {
      missing = true;
      continue;
    }
    groupings.push_back({*s, *a, e.longName, e.shortName});
  }
  for (const std::string& x : file.exclusions) {
    auto h = ResolveSegmentRef(books, x);
    if (!h) {
      missing = true;
      continue;
    }
    exclusions.push_back(*h);
  }
  TdmSetManager store(books, prompts);
  store::WriteScope w(books);
  int64_t replaced = -1;
  // Only with replace is an existing set of the same name (case ignored) loaded first, so that
  // Save writes over it.
  for (const auto& [n, h] : store.List())
    if (EqualsNoCase(n, name) && replace) replaced = h;
  if (replaced > 0) store.Load(replaced);
  store.State().name = name;
  store.State().text = WriteGroupingText(groupings);
  if (!store.Save()) return false;
  TExclusionManager exclusionList(books);
  // This set's old exclusions are cleared before the resolved ones are added, so a replaced set
  // ends with only the file's exclusions.
  exclusionList.RemoveSet(store.State().handle);
  for (int64_t h : exclusions) exclusionList.Add(store.State().handle, h);
  w.Commit();
  // The warning comes after the commit, so a set with gaps is still stored.
  if (missing) prompts.Warning(kMissingSegmentsMessage);
  return true;
}

}  // namespace mb::reports::sets
