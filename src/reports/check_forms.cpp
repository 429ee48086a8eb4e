/*
 * Defines fixed-position layouts for two kinds of check stock, and stores the user's alignment
 * offset for each in the registry. CheckFormLayout picks Laser or DotMatrix. Each puts every
 * element into one detail band as tall as a form, so each row prints one check. Offsets are kept
 * as text with one decimal, under key names prefixed with the form's name in the CheckPrinting
 * section. On reading, text that doesn't parse or lies out of range becomes 0. ChecksReport only
 * pairs the chosen layout with rows the caller supplies.
 */
#include "reports/check_forms.h"

#include <cstdlib>

#include "core/format.h"
#include "core/settings.h"

namespace mb::reports {

namespace {

constexpr double kLaserMargin = 6.35;
constexpr double kDotMatrixHeight = 162.7;
constexpr double kLine = 4.5;
constexpr const char* kMoneyMask = "$,0.00";
constexpr const char* kDateMask = "mm/dd/yyyy";
constexpr std::string_view kSection = "CheckPrinting";

const FontSpec kStubFont{"Sans", 8};
const FontSpec kCheckFont{"Sans", 10};
// Tab stops in millimetres for the multi-line stub blocks, so tab-separated invoice columns line
// up.
const std::vector<double> kStubTabs{31.75, 57.15, 88.9, 127.0, 165.1};

// Prefix for the registry value names, so each form keeps its own offsets.
std::string FormKey(CheckForm form) { return form == CheckForm::Laser ? "Laser" : "DotMatrix"; }

// Reorders FieldAt's arguments so the font comes before the optional alignment and mask.
Element Text(std::string field, RectMm r, const FontSpec& font, Align align = Align::Left,
             std::string format = {}) {
  return FieldAt(std::move(field), r, std::move(format), align, font);
}

// A field that wraps over several lines. With tabs set, it also gets the stub tab stops.
Element Block(std::string field, RectMm r, const FontSpec& font, bool tabs) {
  Element e = FieldAt(std::move(field), r, {}, Align::Left, font);
  e.multiLine = true;
  if (tabs) e.tabStops = kStubTabs;
  return e;
}

// Payee number, payee name, amount, date and check number across the stub.
void StubLine(Band& b, double top, const double lefts[5], const double widths[5]) {
  b.Add(Text("Number", {lefts[0], top, widths[0], kLine}, kStubFont));
  b.Add(Text("Name", {lefts[1], top, widths[1], kLine}, kStubFont));
  b.Add(
      Text("TotalAmount", {lefts[2], top, widths[2], kLine}, kStubFont, Align::Right, kMoneyMask));
  b.Add(Text("DateOfTransaction", {lefts[3], top, widths[3], kLine}, kStubFont, Align::Left,
             kDateMask));
  b.Add(Text("Reference", {lefts[4], top, widths[4], kLine}, kStubFont, Align::Right));
}

ReportDefinition Laser(CheckFormOffset offset) {
  PageSetup page = PageSetup::Letter(false);
  page.leftMm = page.topMm = page.rightMm = page.bottomMm = kLaserMargin;
  page.offsetXMm = offset.leftMm;
  page.offsetYMm = offset.topMm;
  // The band is as tall as the printable height, so each check fills exactly one page.
  ReportDefinition def = FormReport("Checks", page, page.PrintableHeight());
  Band& b = def.detail;
  const double topLefts[5] = {8.7, 27.8, 103.2, 143.9, 176.2};
  const double widths[5] = {17.7, 67.2, 27.5, 27.5, 16.9};
  StubLine(b, 13.2, topLefts, widths);
  b.Add(Block("InvoicesPaid", {6.35, 18.8, 194.5, 69.3}, kStubFont, true));
  b.Add(Text("Reference", {165.9, 102.4, 16.9, kLine}, kCheckFont, Align::Right));
  b.Add(Text("AmountInWords", {10.3, 113.8, 188.6, kLine}, kCheckFont));
  b.Add(
      Text("DateOfTransaction", {119.6, 122.2, 27.5, kLine}, kCheckFont, Align::Center, kDateMask));
  b.Add(Text("TotalAmount", {147.6, 122.2, 33.3, kLine}, kCheckFont, Align::Right, kMoneyMask));
  b.Add(Text("Name", {18.5, 132.6, 120, kLine}, kCheckFont));
  b.Add(Block("Address", {18.5, 136.8, 95.8, 13.8}, kCheckFont, false));
  b.Add(Text("Memo", {18.5, 151.3, 168.0, kLine}, kCheckFont));
  // Each bottom stub column starts 2.1 mm left of the matching top one (for example 8.7 - 6.6),
  // while the widths stay the same.
  const double bottomLefts[5] = {6.6, 25.7, 101.1, 141.8, 174.1};
  StubLine(b, 187.3, bottomLefts, widths);
  // The bottom stub repeats InvoicesPaid in a short block, followed by the details block.
  b.Add(Block("InvoicesPaid", {6.35, 193.9, 196.9, 7.2}, kStubFont, true));
  b.Add(Block("DisplayDetails", {6.35, 201.1, 196.6, 59.8}, kStubFont, true));
  return def;
}

ReportDefinition DotMatrix(CheckFormOffset offset) {
  PageSetup page = PageSetup::Letter(false);
  // The page is only as tall as one form, and the top and bottom margins are 0. This makes forms
  // follow each other directly on continuous paper.
  page.heightMm = kDotMatrixHeight;
  page.leftMm = page.rightMm = kLaserMargin;
  page.topMm = page.bottomMm = 0;
  page.offsetXMm = offset.leftMm;
  page.offsetYMm = offset.topMm;
  ReportDefinition def = FormReport("Checks", page, kDotMatrixHeight);
  Band& b = def.detail;
  const double lefts[5] = {8.7, 27.8, 103.2, 143.9, 176.2};
  const double widths[5] = {17.7, 67.2, 27.5, 27.5, 16.9};
  StubLine(b, 8.0, lefts, widths);
  b.Add(Block("InvoicesPaid", {6.35, 13.6, 194.5, 60.0}, kStubFont, true));
  b.Add(Block("DisplayDetails", {6.35, 74.0, 194.5, 24.0}, kStubFont, true));
  b.Add(
      Text("DateOfTransaction", {100.0, 100.0, 27.5, kLine}, kCheckFont, Align::Center, kDateMask));
  b.Add(Text("Reference", {130.0, 100.0, 16.9, kLine}, kCheckFont, Align::Right));
  b.Add(Text("TotalAmount", {160.0, 100.0, 33.3, kLine}, kCheckFont, Align::Right, kMoneyMask));
  b.Add(Text("AmountInWords", {10.3, 105.6, 188.6, kLine}, kCheckFont));
  b.Add(Text("Name", {18.5, 115.4, 120, kLine}, kCheckFont));
  b.Add(Block("Address", {18.5, 119.3, 95.8, 20.0}, kCheckFont, false));
  b.Add(Text("Memo", {18.5, 141.6, 168.0, kLine}, kCheckFont));
  return def;
}

// Text that is missing gives 0 millimetres.
double ReadMm(Registry& r, CheckForm form, const std::string& name) {
  const std::string text = r.ReadString(reg::kAccountingKey, kSection, FormKey(form) + name);
  if (text.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // A value edited by hand into nonsense moves nothing.
  return (end && *end == '\0' && v > -50 && v < 50) ? v : 0;
}

}  // namespace

CheckFormOffset ReadCheckFormOffset(Registry& registry, CheckForm form) {
  // Each axis falls back to 0 on its own, so a bad left value keeps a good top value.
  return {ReadMm(registry, form, "OffsetLeftMm"), ReadMm(registry, form, "OffsetTopMm")};
}

void WriteCheckFormOffset(Registry& registry, CheckForm form, CheckFormOffset offset) {
  // Written with one decimal, so 1.04 is stored as "1.0". Values are not range-checked here, so
  // one of 50 or more reads back as 0.
  registry.WriteString(reg::kAccountingKey, kSection, FormKey(form) + "OffsetLeftMm",
                       Sprintf("%.1f", offset.leftMm));
  registry.WriteString(reg::kAccountingKey, kSection, FormKey(form) + "OffsetTopMm",
                       Sprintf("%.1f", offset.topMm));
}

ReportDefinition CheckFormLayout(CheckForm form, CheckFormOffset offset) {
  return form == CheckForm::Laser ? Laser(offset) : DotMatrix(offset);
}

std::shared_ptr<Report> ChecksReport(std::shared_ptr<store::MemTable> rows, CheckForm form,
                                     CheckFormOffset offset) {
  // The caller's row table is moved into the report, which then shares ownership of it.
  return std::make_shared<Report>(CheckFormLayout(form, offset), std::move(rows));
}

}  // namespace mb::reports
