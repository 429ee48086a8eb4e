/*
 * Reads bank statements in OFX or CSV form into StatementLine values and matches them against a
 * bank reconciliation's items. ReadStatementFile checks the file, reads it whole, chooses the
 * format by extension or by an "<OFX" tag near the start, and passes the text to ReadOfx or
 * ReadStatementCsv. Both readers first turn text that is not UTF-8 into UTF-8 as Latin-1, and
 * throw StatementError naming the line on bad input. MatchStatement pairs lines with unclaimed
 * items on the side the line's sign chooses, first by check number and amount, then by amount and
 * nearest date, and ticks the matched items in the reconciliation.
 */
#include "banking/statement_import.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "core/format.h"
#include "core/text.h"
#include "journal/journal_import.h"

namespace mb::banking {

namespace {

// A statement larger than this is not a bank statement.
constexpr std::uintmax_t kLargestFile = std::uintmax_t{64} * 1024 * 1024;

// A line of zero or below gives the text alone; it is used for whole-file problems such as a
// missing OFX tag.
[[noreturn]] void Fail(int line, const std::string& text) {
  throw StatementError(line > 0 ? Sprintf("line %d: %s", line, text) : text);
}

// Statements from banks are often in a single-byte code page: such text is read as Latin-1
// so that every name still shows.
std::string AsUtf8(std::string_view text) {
  // Valid UTF-8 passes through unchanged; otherwise each byte of 0x80 or above becomes two UTF-8
  // bytes for the same code point, e.g. 0xE9 gives 0xC3 0xA9.
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// One line of text for display: control characters become blanks.
std::string OneLine(std::string_view text) {
  // Trimming comes first, so only inner control characters such as tabs or line breaks are left to
  // become blanks; they are replaced, not removed.
  std::string out = Trim(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// Only these five named entities are decoded; numeric ones and a lone '&' are copied as typed.
std::string DecodeEntities(std::string_view v) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < v.size();) {
    bool replaced = false;
    if (v[i] == '&')
      for (const auto& [name, c] : kEntities)
        if (v.substr(i, name.size()) == name) {
          out.push_back(c);
          i += name.size();
          replaced = true;
          break;
        }
    if (!replaced) out.push_back(v[i++]);
  }
  return out;
}

std::string Digits(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// A check number or reference compared as a number: "000123" is "123".
std::string NumberKey(std::string_view s) {
  std::string t = Trim(s);
  // Only all-digit text loses its leading zeros, so "A0012" stays as it is and "000" gives "0".
  // Empty text stays empty, and MatchStatement skips such lines.
  if (t.empty() || Digits(t).size() != t.size()) return t;
  const size_t nz = t.find_first_not_of('0');
  return nz == std::string::npos ? "0" : t.substr(nz);
}

// OFX dates: YYYYMMDD, optionally followed by a time and a zone that do not matter here.
Date OfxDate(const std::string& text, int line) {
  // The first eight characters are checked to be digits before stoi runs. FromYmd still rejects
  // impossible dates such as month 13.
  if (text.size() < 8 || Digits(text.substr(0, 8)).size() != 8)
    Fail(line, Sprintf("DTPOSTED '%s' is not a date.", text));
  const auto d = Date::FromYmd(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                               std::stoi(text.substr(6, 2)));
  if (!d) Fail(line, Sprintf("DTPOSTED '%s' is not a date.", text));
  return *d;
}

Money StatementAmount(std::string text, std::string_view field, int line) {
  text = Trim(text);
  // A decimal comma without a decimal point ("-12,50").
  if (text.find('.') == std::string::npos) {
    const size_t comma = text.rfind(',');
    if (comma != std::string::npos && text.size() - comma == 3) text[comma] = '.';
  }
  const auto m = Money::Parse(text);
  if (!m) Fail(line, Sprintf("%s '%s' is not an amount.", std::string(field), text));
  return *m;
}

}  // namespace

std::vector<StatementLine> ReadOfx(std::string_view raw) {
  const std::string text = AsUtf8(raw);
  std::vector<StatementLine> out;
  std::optional<StatementLine> current;
  bool sawDate = false, sawAmount = false;
  bool sawOfx = false;
  int line = 1;
  size_t counted = 0;
  // lineAt counts newlines only between the last position asked for and pos. Positions must
  // therefore come in increasing order, as the scan gives them, which keeps the count to a single
  // pass.
  const auto lineAt = [&](size_t pos) {
    line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                        text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    counted = pos;
    return line;
  };
  size_t pos = text.find('<');
  while (pos != std::string::npos) {
    const size_t close = text.find('>', pos);
    if (close == std::string::npos) Fail(lineAt(pos), "A tag is not closed.");
    const std::string_view tag(text.data() + pos + 1, close - pos - 1);
    const size_t next = text.find('<', close);
    // The value is the text between this tag's '>' and the next '<'. This lets unclosed SGML-style
    // leaf tags such as <TRNAMT>-12.50 read the same as XML-style ones.
    const std::string_view value(text.data() + close + 1,
                                 (next == std::string::npos ? text.size() : next) - close - 1);
    const int at = lineAt(pos);
    // Processing instructions, declarations and comments are skipped along with empty tags.
    if (tag.empty() || tag.front() == '?' || tag.front() == '!') {
      pos = next;
      continue;
    }
    const bool closing = tag.front() == '/';
    std::string name = ToUpper(Trim(closing ? tag.substr(1) : tag));
    // Anything after the first blank, such as attributes, is cut from the tag name.
    if (const size_t blank = name.find_first_of(" \t\r\n"); blank != std::string::npos)
      name.resize(blank);
    if (name == "OFX") sawOfx = true;
    if (name == "STMTTRN") {
      if (!closing) {
        if (current) Fail(at, "A STMTTRN starts inside another.");
        current = StatementLine{};
        current->line = at;
        sawDate = sawAmount = false;
      } else {
        if (!current) Fail(at, "A STMTTRN ends that never started.");
        if (!sawDate) Fail(current->line, "The transaction has no DTPOSTED.");
        if (!sawAmount) Fail(current->line, "The transaction has no TRNAMT.");
        out.push_back(std::move(*current));
        current.reset();
      }
    } else if (current && !closing) {
      const std::string v = OneLine(DecodeEntities(value));
      if (name == "TRNTYPE") {
        current->type = ToUpper(v);
      } else if (name == "DTPOSTED") {
        current->date = OfxDate(v, at);
        sawDate = true;
      } else if (name == "TRNAMT") {
        current->amount = StatementAmount(v, "TRNAMT", at);
        sawAmount = true;
      } else if (name == "FITID") {
        current->fitId = v;
      } else if (name == "CHECKNUM") {
        current->checkNumber = v;
      } else if (name == "REFNUM") {
        current->reference = v;
      } else if (name == "NAME") {
        // When a transaction has several NAME tags, the first one wins.
        if (current->payee.empty()) current->payee = v;
      } else if (name == "MEMO") {
        current->memo = v;
      }
    }
    pos = next;
  }
  if (current) Fail(current->line, "The statement ends inside a transaction (STMTTRN).");
  if (!sawOfx) Fail(0, "The file is not an OFX statement (no <OFX> tag).");
  // REFNUM takes precedence; CHECKNUM fills the reference only when no REFNUM was given.
  for (StatementLine& l : out)
    if (l.reference.empty()) l.reference = l.checkNumber;
  return out;
}

std::vector<StatementLine> ReadStatementCsv(std::string_view raw, const CsvMapping& mapping) {
  const std::string text = AsUtf8(raw);
  std::vector<journal::PostProblem> problems;
  std::vector<journal::CsvRow> rows = journal::ParseCsv(text, problems);
  // Only the first CSV problem is reported.
  if (!problems.empty()) throw StatementError(problems.front().Text());
  if (rows.empty()) throw StatementError("The statement holds no lines.");
  std::vector<std::string> headings;
  // Headings come from the first row only when the mapping says it has one. Without headings only
  // column numbers work, and a named column throws.
  if (mapping.header) {
    for (const std::string& h : rows.front().fields) headings.push_back(Trim(h));
  }
  // A column by its number or heading; -1 when not given (or optional and not found).
  const auto column = [&](const std::string& option, const std::string& given,
                          std::initializer_list<std::string_view> usual) -> int {
    const std::string want = Trim(given);
    // A given value of all digits is a 1-based column number. More than six digits turns it into 0
    // and hence the "start at 1" error, which also keeps stoi from overflowing. A given name must
    // match a heading, ignoring case, or it throws. An empty value tries the usual headings in
    // order and gives -1 when none is found.
    if (!want.empty() && Digits(want).size() == want.size()) {
      const int n = std::stoi(want.size() > 6 ? std::string("0") : want);
      if (n < 1) throw StatementError(Sprintf("%s: column numbers start at 1.", option));
      return n - 1;
    }
    if (!want.empty()) {
      for (size_t i = 0; i < headings.size(); ++i)
        if (EqualsNoCase(headings[i], want)) return static_cast<int>(i);
      throw StatementError(Sprintf("%s: the statement has no column '%s'.", option, want));
    }
    for (std::string_view u : usual)
      for (size_t i = 0; i < headings.size(); ++i)
        if (EqualsNoCase(headings[i], u)) return static_cast<int>(i);
    return -1;
  };
  // Date has no usual headings, so with no mapping the column is -1 and every row's date cell
  // reads empty.
  const int dateCol = column("Date", mapping.date, {});
  const auto hasHeading = [&](std::string_view name) {
    return std::any_of(headings.begin(), headings.end(),
                       [&](const std::string& h) { return EqualsNoCase(h, name); });
  };
  // Without an Amount column the usual Debit and Credit headings are taken.
  const bool split = !mapping.debit.empty() || !mapping.credit.empty() ||
                     (EqualsNoCase(mapping.amount, "Amount") && !hasHeading("Amount") &&
                      hasHeading("Debit") && hasHeading("Credit"));
  const int amountCol = split ? -1 : column("Amount", mapping.amount, {});
  const int debitCol = split ? column("Debit", mapping.debit, {"Debit"}) : -1;
  const int creditCol = split ? column("Credit", mapping.credit, {"Credit"}) : -1;
  // In split mode both columns must resolve, whether given or found by their usual headings.
  if (split && (debitCol < 0 || creditCol < 0))
    throw StatementError("Debit and Credit: name both columns.");
  const int refCol = column("Reference", mapping.reference,
                            {"Reference", "Check Number", "Check No", "Check", "Ref"});
  const int payeeCol = column("Payee", mapping.payee, {"Payee", "Name", "Description", "Memo"});

  std::vector<StatementLine> out;
  // The heading row is skipped when there is one.
  for (size_t r = mapping.header ? 1 : 0; r < rows.size(); ++r) {
    const journal::CsvRow& row = rows[r];
    // Cells missing at the end of a short row read as empty instead of failing.
    const auto cell = [&](int c) -> std::string {
      return c >= 0 && static_cast<size_t>(c) < row.fields.size()
                 ? OneLine(row.fields[static_cast<size_t>(c)])
                 : std::string();
    };
    StatementLine l;
    l.line = row.line;
    const std::string date = cell(dateCol);
    const auto d = Date::Parse(date);
    if (!d) Fail(row.line, Sprintf("Date '%s' is not a date.", date));
    l.date = *d;
    if (split) {
      const std::string debit = cell(debitCol), credit = cell(creditCol);
      if (debit.empty() && credit.empty()) Fail(row.line, "Debit and Credit are both empty.");
      // Signs in the file are ignored: a credit adds its absolute value and a debit subtracts its
      // own. A row with both nets them, so Credit 100 and Debit 30 give 70.
      if (!credit.empty()) l.amount += StatementAmount(credit, "Credit", row.line).Abs();
      if (!debit.empty()) l.amount -= StatementAmount(debit, "Debit", row.line).Abs();
    } else {
      l.amount = StatementAmount(cell(amountCol), "Amount", row.line);
    }
    l.reference = cell(refCol);
    // A reference made only of digits also becomes the check number, so the first matching pass
    // can use it.
    if (!l.reference.empty() && Digits(l.reference).size() == l.reference.size())
      l.checkNumber = l.reference;
    l.payee = cell(payeeCol);
    out.push_back(std::move(l));
  }
  // A file holding only its heading row fails here.
  if (out.empty()) throw StatementError("The statement holds no lines.");
  return out;
}

std::vector<StatementLine> ReadStatementFile(const std::filesystem::path& file,
                                             StatementFormat format, const CsvMapping& mapping) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // file_size fails on a missing file, and the regular-file check rejects directories.
  if (ec || !std::filesystem::is_regular_file(file, ec))
    throw StatementError(Sprintf("Cannot read the statement %s.", file.string()));
  if (size > kLargestFile)
    throw StatementError(Sprintf("The statement %s is too large.", file.string()));
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!in && !in.eof())
    throw StatementError(Sprintf("Cannot read the statement %s.", file.string()));
  const std::string text = buffer.str();
  if (format == StatementFormat::Auto) {
    const std::string ext = ToLower(file.extension().string());
    // .ofx and .qfx force OFX and .csv forces CSV. Any other extension is sniffed for "<OFX" in
    // the first 4096 characters, ignoring case.
    const bool ofx =
        ext == ".ofx" || ext == ".qfx" ||
        (ext != ".csv" && ToUpper(text.substr(0, 4096)).find("<OFX") != std::string::npos);
    format = ofx ? StatementFormat::Ofx : StatementFormat::Csv;
  }
  return format == StatementFormat::Ofx ? ReadOfx(text) : ReadStatementCsv(text, mapping);
}

StatementMatches MatchStatement(TdmReconcileBankAccount& rec,
                                const std::vector<StatementLine>& lines, int days) {
  StatementMatches result;
  // Claims are kept per side and item index, so an item matches at most one line.
  std::set<std::pair<ReconSide, size_t>> claimed;
  std::vector<std::optional<StatementMatch>> found(lines.size());
  // A zero amount counts as a deposit.
  const auto sideOf = [](const StatementLine& l) {
    return l.amount.IsNegative() ? ReconSide::Checks : ReconSide::Deposits;
  };
  const auto claim = [&](size_t lineIndex, ReconSide side, size_t itemIndex) {
    claimed.insert({side, itemIndex});
    found[lineIndex] = StatementMatch{lines[lineIndex], side, rec.Items(side)[itemIndex].handle};
  };
  // 1. By check number and amount.
  for (size_t li = 0; li < lines.size(); ++li) {
    const StatementLine& l = lines[li];
    const std::string number = NumberKey(l.checkNumber);
    if (number.empty()) continue;
    const ReconSide side = sideOf(l);
    const auto& items = rec.Items(side);
    for (size_t i = 0; i < items.size(); ++i)
      if (!claimed.count({side, i}) && items[i].amount == l.amount.Abs() &&
          NumberKey(items[i].reference) == number) {
        claim(li, side, i);
        break;
      }
  }
  // 2. By amount and the nearest date within the window.
  for (size_t li = 0; li < lines.size(); ++li) {
    if (found[li]) continue;
    const StatementLine& l = lines[li];
    const ReconSide side = sideOf(l);
    const auto& items = rec.Items(side);
    std::optional<size_t> best;
    // Starting at days+1 means only items within the window qualify, and the strict comparison
    // lets the earliest item win a tie. With days 3 and items 2 and 5 days away, the 2-day item is
    // taken; one 4 days away is never taken.
    int bestDistance = days + 1;
    for (size_t i = 0; i < items.size(); ++i) {
      if (claimed.count({side, i}) || items[i].amount != l.amount.Abs()) continue;
      const int distance = std::abs(items[i].date.DayNumber() - l.date.DayNumber());
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    if (best) claim(li, side, *best);
  }
  // Results keep statement order. The item to tick is found again by its handle among the claimed
  // items, because the match records only the handle.
  for (size_t li = 0; li < lines.size(); ++li) {
    if (found[li]) {
      for (size_t i = 0; i < rec.Items(found[li]->side).size(); ++i)
        if (claimed.count({found[li]->side, i}) &&
            rec.Items(found[li]->side)[i].handle == found[li]->handle) {
          rec.Tick(found[li]->side, i, true);
          break;
        }
      result.matched.push_back(*found[li]);
    } else {
      result.unmatched.push_back(lines[li]);
    }
  }
  return result;
}

}  // namespace mb::banking
