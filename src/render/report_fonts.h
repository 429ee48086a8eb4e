// The fonts reports are drawn with.
//
// Reports name logical families ("Sans", "Serif", "Mono"); they are drawn with the DejaVu
// fonts, registered from the font files on the machine so PDFs embed real text even where
// the system's font configuration does not list them. A family a report names that the
// machine lacks falls back to the sans font.
#pragma once

#include <QFont>

#include "reports/report_definition.h"

namespace mb::render {

// Registers the report fonts with Qt once (an application object must exist). Throws
// mb::Error when no usable font is found: a report drawn without fonts would be blank.
void EnsureReportFonts();

// The Qt font for a report font at the given point size (which the caller may scale for
// the device it draws on). Hinting is off so text keeps the width it was measured with.
QFont ReportFont(const reports::FontSpec& font, double pointSize);

}  // namespace mb::render
