// The one conversion between our text (UTF-8 in std::string) and Qt's QString.
//
// Every Qt layer (render, ui, the programs and tools) converts through these two, so that
// text crosses the boundary the same way everywhere. Header only: a tool that links no
// Qt layer of ours can still use it.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace mb {

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace mb
