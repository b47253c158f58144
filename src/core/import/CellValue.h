#pragma once

#include <QDateTime>
#include <QString>

namespace dudavavo {

// One cell as a workbook holds it. A formula cell holds what it last computed.
struct TCellValue {
    enum class Kind {
        Empty,
        Number,
        Text,
        Date, // DateTime; a date without time has midnight
        Boolean,
        Error,  // Text holds the error code as shown, e.g. "#DIV/0!"
        Failed, // a read that failed: reads as the integer 0
    };

    Kind CellKind = Kind::Empty;
    double Number = 0.0;
    bool Boolean = false;
    QString Text;
    QDateTime DateTime;

    static TCellValue FromNumber(double v) { return {Kind::Number, v, false, {}, {}}; }
    static TCellValue FromText(const QString& t) { return {Kind::Text, 0.0, false, t, {}}; }
    static TCellValue FromBoolean(bool b) { return {Kind::Boolean, 0.0, b, {}, {}}; }
    static TCellValue FromError(const QString& code) { return {Kind::Error, 0.0, false, code, {}}; }
    static TCellValue FromDateTime(const QDateTime& dt) { return {Kind::Date, 0.0, false, {}, dt}; }
    static TCellValue FailedRead() { return {Kind::Failed, 0.0, false, {}, {}}; }

    bool IsEmpty() const { return CellKind == Kind::Empty || (CellKind == Kind::Text && Text.isEmpty()); }
};

} // namespace dudavavo
