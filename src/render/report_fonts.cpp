#include "render/report_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <cstdlib>
#include <mutex>

#include "core/errors.h"
#include "render/qt_string.h"

namespace mb::render {

namespace {

const char* const kSans = "DejaVu Sans";
const char* const kSerif = "DejaVu Serif";
const char* const kMono = "DejaVu Sans Mono";

// Where the fonts may lie: a folder named by MIRABOOK_FONT_DIR, the program's own "fonts"
// folder, then the usual system folders.
QStringList FontFolders() {
  QStringList dirs;
  if (const char* dir = std::getenv("MIRABOOK_FONT_DIR")) dirs << QString::fromLocal8Bit(dir);
  if (QCoreApplication::instance()) dirs << QCoreApplication::applicationDirPath() + "/fonts";
  dirs << "/usr/share/fonts/truetype/dejavu"
       << "/usr/share/fonts/dejavu"
       << "/usr/share/fonts/TTF"
       << "/usr/local/share/fonts"
       << "/Library/Fonts";
  return dirs;
}

// The family drawn when a wanted one is missing; set once, when the fonts are registered.
QString& FallbackFamily() {
  static QString family;
  return family;
}

void Register() {
  if (!QGuiApplication::instance()) throw Error("Reports need the graphical part of the program");
  for (const QString& dir : FontFolders()) {
    const QDir d(dir);
    if (!d.exists()) continue;
    for (const QString& file : d.entryList({"DejaVu*.ttf"}, QDir::Files))
      QFontDatabase::addApplicationFont(d.filePath(file));
  }
  QString& fallbackFamily = FallbackFamily();
  if (QFontDatabase::hasFamily(kSans)) {
    fallbackFamily = kSans;
    return;
  }
  const QStringList families = QFontDatabase::families();
  if (families.isEmpty())
    throw Error(
        "No fonts are available to print reports. Install the DejaVu fonts "
        "(fonts-dejavu-core).");
  fallbackFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  if (!QFontDatabase::hasFamily(fallbackFamily)) fallbackFamily = families.front();
}

QString FamilyFor(const std::string& family) {
  QString wanted;
  if (family.empty() || family == "Sans") {
    wanted = kSans;
  } else if (family == "Serif") {
    wanted = kSerif;
  } else if (family == "Mono") {
    wanted = kMono;
  } else {
    wanted = ToQt(family);
  }
  return QFontDatabase::hasFamily(wanted) ? wanted : FallbackFamily();
}

}  // namespace

void EnsureReportFonts() {
  static std::once_flag once;
  std::call_once(once, Register);
}

QFont ReportFont(const reports::FontSpec& font, double pointSize) {
  EnsureReportFonts();
  QFont f(FamilyFor(font.family));
  f.setPointSizeF(pointSize);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferOutline);
  // Letters are drawn one glyph each: a ligature ("ffi" in "Office") would make the text of a
  // PDF differ from the data, so searching or copying it would fail. Qt shapes without
  // ligatures whenever a letter spacing is set; the smallest step it keeps (1/64 pixel at
  // 96 dpi) is far below what the eye or the layout notices.
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
  return f;
}

}  // namespace mb::render
