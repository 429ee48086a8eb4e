/*
 * Writes a reconciliation's PDF and its layout archive from one pagination, and removes both files
 * of an archive.
 */
#include "render/reconciliation_archive.h"

#include "render/qt_text_measurer.h"
#include "render/report_painter.h"

namespace mb::render {

ReconciliationArchive WriteReconciliationArchive(const reports::Report& report,
                                                 const ReconciliationArchive& paths) {
  const reports::LaidOutReport laidOut = LayOut(report);
  WritePdf(laidOut, paths.pdf);
  // The PDF is already in place here. If the layout file fails, the PDF is removed before the
  // error is rethrown, so no half archive remains.
  try {
    reports::SaveLayoutArchive(laidOut, paths.layout);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(paths.pdf, ec);
    throw;
  }
  return paths;
}

void RemoveReconciliationArchive(const ReconciliationArchive& archive) {
  // Removal errors are absorbed into ec, and empty paths are skipped, so an archive that was only
  // partly written can still be passed.
  std::error_code ec;
  if (!archive.pdf.empty()) std::filesystem::remove(archive.pdf, ec);
  if (!archive.layout.empty()) std::filesystem::remove(archive.layout, ec);
}

}  // namespace mb::render
