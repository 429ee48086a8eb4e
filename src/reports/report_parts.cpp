/*
 * Builds the bands most reports share. The title band stacks the company name, the title and
 * optional further lines over the printable width. The page footer has a rule and three system
 * texts, each a third of the width.
 */
#include "reports/report_parts.h"

namespace mb::reports {

namespace {
constexpr double kTitleLineMm = 5;
}

Element TitleLineParameter(const std::string& label) {
  // The width of 0 stands until CompanyTitleBand sets the full-width rect.
  Element e = ParameterAt(label, {0, 0, 0, kTitleLineMm}, FontSpec{"Sans", 9}, Align::Center);
  return e;
}

Element TitleLineText(const std::string& text) {
  return TextAt(text, {0, 0, 0, kTitleLineMm}, FontSpec{"Sans", 9}, Align::Center);
}

Band CompanyTitleBand(const PageSetup& page, const std::string& title,
                      const std::vector<Element>& extraLines) {
  const double width = page.PrintableWidth();
  Band b;
  Element company =
      ParameterAt(kCompanyNameLabel, {0, 0, width, 6}, FontSpec{"Sans", 12, true}, Align::Center);
  b.Add(std::move(company));
  Element name = TextAt(title, {0, 6.5, width, 7}, FontSpec{"Sans", 14, true}, Align::Center);
  name.name = "lTitle";
  b.Add(std::move(name));
  // Extra lines start at 14.5 mm and take 5 mm each, with 3 mm below the last: two lines make a
  // 27.5 mm band.
  double top = 14.5;
  for (Element e : extraLines) {
    e.rect = {0, top, width, kTitleLineMm};
    b.Add(std::move(e));
    top += kTitleLineMm;
  }
  b.height = top + 3;
  return b;
}

Band StandardPageFooter(const PageSetup& page) {
  const double width = page.PrintableWidth();
  const FontSpec small{"Sans", 7.5};
  Band b;
  b.height = 7;
  b.Add(LineAt({0, 1.5, width, 0}, 0.5));
  b.Add(SystemAt("Printed {date} {time}", {0, 2.5, width / 3, 4}, small, Align::Left));
  b.Add(SystemAt("Version {version}", {width / 3, 2.5, width / 3, 4}, small, Align::Center));
  b.Add(
      SystemAt("Page {page} of {pages}", {2 * width / 3, 2.5, width / 3, 4}, small, Align::Right));
  return b;
}

}  // namespace mb::reports
