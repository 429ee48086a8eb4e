// The printouts of 1099 reporting: the 1099-MISC forms (two to a letter page, each field
// in its box of the pre-printed form), the 1096 transmittal, the summary report and the
// list of vendors without a usable box.
//
// The forms are fixed-position layouts (FormReport): every element sits in millimetres from
// the form's top left corner, and the user's "From Top of Form" and "Left Margin" move the
// whole 1099 page. Form1099Fields() and Form1096Fields() list where each field prints, so
// the layouts and the tests that read printed files back share one table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "names/form1099.h"
#include "reports/report.h"

namespace mb::reports {

// One form per half letter page.
inline constexpr double k1099FormHeightMm = 139.7;

// A field of a form and the rectangle of its box, in mm from the form's top left corner.
// `field` is a field of the row, or a parameter of the report for the payer's fields.
struct FormField {
  std::string name;
  std::string field;
  RectMm rect;
  Align align = Align::Left;
  bool parameter = false;
  bool multiLine = false;
};

const std::vector<FormField>& Form1099Fields();
const std::vector<FormField>& Form1096Fields();

// The 1099-MISC of each visible row of `rows` (copied, so the report keeps what was shown)
// with the payer; topMm and leftMm move the forms down and right.
std::shared_ptr<Report> Forms1099Report(store::MemTable& rows, const names::TPayer& payer,
                                        double topMm = 0, double leftMm = 0);
// The 1096 transmittal: the payer, the number of forms and the total of every amount.
std::shared_ptr<Report> Form1096Report(const names::TPayer& payer, int forms, Money total);
// "1099 Summary Report" "For <year>": per row the vendor's name, FEIN and amount to report.
std::shared_ptr<Report> Summary1099Report(store::MemTable& rows, const std::string& companyName,
                                          int year);
// The vendors whose box has no column: number, name and box.
std::shared_ptr<Report> Errors1099Report(const std::vector<names::Vendor1099Error>& errors,
                                         const std::string& companyName);

// The printouts of a loaded module, as the window's commands make them.
std::shared_ptr<Report> Forms1099Report(names::Tdm1099Reporting& dm, double topMm, double leftMm);
std::shared_ptr<Report> Form1096Report(names::Tdm1099Reporting& dm);
std::shared_ptr<Report> Summary1099Report(names::Tdm1099Reporting& dm);
// The alignment tests: three rows of X's on the 1099s, and the 1096 they make, with the
// test payer.
std::shared_ptr<Report> Alignment1099Report(double topMm, double leftMm);
std::shared_ptr<Report> Alignment1096Report();

}  // namespace mb::reports
