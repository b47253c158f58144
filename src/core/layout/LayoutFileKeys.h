#pragma once

#include <QString>

// The sections and keys of a layout file (.blf). Each line has a section of
// its own named after the line (the table in BlankLayout.cpp) with X, Y and L;
// the rest lies in NonLinesData.
namespace dudavavo::LayoutKeys {

inline const QString NonLinesData = QStringLiteral("NonLinesData");
inline const QString PageWidth = QStringLiteral("PageWidth");
inline const QString PageHeight = QStringLiteral("PageHeight");
inline const QString LeftLastY = QStringLiteral("LeftLastY");
inline const QString RightLastY = QStringLiteral("RightLastY");
inline const QString X = QStringLiteral("X");
inline const QString Y = QStringLiteral("Y");
inline const QString L = QStringLiteral("L");

} // namespace dudavavo::LayoutKeys
