#pragma once

#include <QString>

// The sections and keys of the settings file. The print fonts' sections are
// named by TPrintFonts::SectionName ("FontSeriaNumb", ...).
namespace dudavavo::SettingsKeys {

inline const QString CommonData = QStringLiteral("CommonData");
inline const QString School1 = QStringLiteral("School1");
inline const QString School2 = QStringLiteral("School2");
inline const QString IssueDate = QStringLiteral("IssueDate");
inline const QString BeginDate = QStringLiteral("BeginDate");
inline const QString EndDate = QStringLiteral("EndDate");
inline const QString ComissiaDate = QStringLiteral("ComissiaDate");
inline const QString Profession1 = QStringLiteral("Profession1");
inline const QString Profession2 = QStringLiteral("Profession2");
inline const QString Profession3 = QStringLiteral("Profession3");
// "mmQual1" ... "mmQual5"
inline const QString QualificationLine = QStringLiteral("mmQual%1");
inline const QString Golova = QStringLiteral("edGolova");
inline const QString Director = QStringLiteral("edDirector");

inline const QString BlankSettings = QStringLiteral("BlankSettings");
inline const QString LastFileName = QStringLiteral("LastFileName");

// Only name, size, bold and italic have keys inside a font section; underline, strike-out and
// colour have none here.
inline const QString FontName = QStringLiteral("Name");
inline const QString FontSize = QStringLiteral("Size");
inline const QString FontBold = QStringLiteral("Bold");
inline const QString FontItalic = QStringLiteral("Italic");

// One key per printer queue (percent-encoded), the value "DX,DY,SX,SY".
inline const QString PrinterCorrections = QStringLiteral("PrinterCorrections");

// AutoCheckUpdate is a key in this Settings section, apart from the shared data in CommonData.
inline const QString Settings = QStringLiteral("Settings");
inline const QString AutoCheckUpdate = QStringLiteral("AutoCheckUpdate");

} // namespace dudavavo::SettingsKeys
