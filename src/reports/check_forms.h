// The check forms: the pre-printed check stock the "Print Checks" screen prints on, as
// fixed-position form reports over the numbered rows of the print-checks module
// (Reference, Number, Name, TotalAmount, DateOfTransaction, AmountInWords, InvoicesPaid,
// DisplayDetails, Address, Memo).
//
// "Laser Printer": one check per letter page, a stub above and one below the check.
// "Dot Matrix": continuous forms, one check every 162.7 mm, the stub above the check.
// Positions are millimetres from the top left of the printable area; the user's alignment
// offset moves the whole form to match the printer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "reports/report.h"
#include "store/mem_table.h"

namespace mb {
class Registry;
}

namespace mb::reports {

enum class CheckForm { Laser, DotMatrix };

inline constexpr std::string_view kLaserCheckForm = "Laser Printer";
inline constexpr std::string_view kDotMatrixCheckForm = "Dot Matrix";

// Where the form is moved on the paper, in millimetres (right and down are positive).
struct CheckFormOffset {
  double leftMm = 0;
  double topMm = 0;
};
// The offset kept in the registry for the form (0, 0 when none was set).
CheckFormOffset ReadCheckFormOffset(Registry& registry, CheckForm form);
void WriteCheckFormOffset(Registry& registry, CheckForm form, CheckFormOffset offset);

ReportDefinition CheckFormLayout(CheckForm form, CheckFormOffset offset = {});
std::shared_ptr<Report> ChecksReport(std::shared_ptr<store::MemTable> rows, CheckForm form,
                                     CheckFormOffset offset = {});

}  // namespace mb::reports
