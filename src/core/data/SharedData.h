#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace dudavavo {

// The data common to all graduates of a group. School and profession lines are
// confirmed (they change on OK in the shared-data panel); the other fields are
// live: whatever the panel holds when a supplement is drawn, printed or saved.
struct TSharedData {
    QString School1;
    QString School2;
    QString Profession1;
    QString Profession2;
    QString Profession3;
    QStringList Qualification;
    QString Golova;
    QString Director;
    QDate BeginDate;
    QDate EndDate;
    QDate ComissiaDate;
    QDate IssueDate;
};

} // namespace dudavavo
