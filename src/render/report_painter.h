// Drawing laid-out report pages: one routine paints a page on any Qt paint device, and
// serves the preview (images), the printer and PDF files alike.
#pragma once

#include <QImage>
#include <QPageLayout>

#include <filesystem>
#include <string>

#include "reports/report_layout.h"

class QPainter;
class QPrinter;

namespace mb::render {

// The report's paper for Qt, without margins: sizes upright, the orientation apart.
QPageLayout PaperLayout(const reports::LaidOutReport& report);

// Paints one page with the painter's origin at the paper's top left corner, at pxPerMm
// device pixels per millimetre.
void PaintPage(QPainter& painter, const reports::LaidOutPage& page, double pxPerMm);

// One page as a white image at pxPerMm pixels per millimetre (the preview).
QImage RenderPageImage(const reports::LaidOutReport& report, int pageIndex, double pxPerMm);

// Writes every page to a PDF file of the report's paper size, through a temporary file that
// replaces the target only when the PDF is complete. Throws mb::Error on failure.
void WritePdf(const reports::LaidOutReport& report, const std::filesystem::path& file);

// Prints the pages the printer asks for (its page range, else all) on the whole paper.
// Returns false when the printer could not be started.
bool PrintPages(const reports::LaidOutReport& report, QPrinter& printer);

}  // namespace mb::render
