// Bands most reports share, so they look alike: the company name above the title, the
// page footer with the print date and time, the version and the page number.
#pragma once

#include <string>
#include <vector>

#include "reports/report_definition.h"

namespace mb::reports {

// The label that carries the company name in every report.
inline constexpr const char* kCompanyNameLabel = "lCompanyName";

inline FontSpec BodyFont() { return FontSpec{"Sans", 8.5}; }
inline FontSpec HeadingFont() { return FontSpec{"Sans", 8.5, true}; }

// The company name (the label lCompanyName), the title and any further lines (date
// ranges, selections), centred over the printable width.
Band CompanyTitleBand(const PageSetup& page, const std::string& title,
                      const std::vector<Element>& extraLines = {});
// A centred line for CompanyTitleBand: a parameter (label) of the report.
Element TitleLineParameter(const std::string& label);
// A centred line of fixed text.
Element TitleLineText(const std::string& text);

// "Printed mm/dd/yyyy hh:mm am/pm" at the left, "Version x" in the middle and "Page n of
// N" at the right, over a rule.
Band StandardPageFooter(const PageSetup& page);

}  // namespace mb::reports
