#pragma once

#include "core/base/SiteLinks.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace dudavavo {

class THttpClient;

// The program's own icon: a certificate supplement with its seal.
QIcon ProgramIconImage();

// Hands an address to the desktop's default handler (browser, mail program);
// throws with "Cannot run default browser!" when that fails.
bool OpenUrl(const QString& address);

// "About": name, version, purpose, rights and the three links. Created once
// when the program starts; the rights year is the year it was created.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static const QString SupportSubject;

    explicit TAboutBox(const TSiteLinks& links, QWidget* parent = nullptr,
                       const QDate& today = QDate::currentDate());

    // Fetches the site's update descriptor into the data folder. Returns "000"
    // when it could not be fetched, empty when nothing newer is published (or
    // no installer is named), else the installer's name on the site, with
    // sImportance set to the descriptor's importance.
    QString CheckUpdate(THttpClient& client, QString& sImportance) const;

    QString MailUrl() const;
    const TSiteLinks& Links() const { return m_links; }
    // Puts new addresses into the links (and the update check).
    void SetLinks(const TSiteLinks& links);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Comments = nullptr;
    QLabel* lblRights = nullptr;
    QLabel* lblAuthorSite = nullptr;
    QLabel* lblProgramSite = nullptr;
    QLabel* lblSupport = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* NewLink(const QString& objectName);
    static void ShowLink(QLabel* link, const QString& caption, const QString& address, const QString& hint);
    void FormCreate(const QDate& today);

    TSiteLinks m_links;
};

} // namespace dudavavo
