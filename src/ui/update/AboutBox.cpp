/*
 * Paints the program icon, builds the About dialog and asks the program site whether a newer
 * version exists. DrawIcon paints one drawing at any size: ProgramIconImage gathers it at six
 * sizes, and the dialog shows it at 64. The constructor creates the labels, makes three link
 * labels through NewLink and fills them through SetLinks, then lays everything out. FormCreate
 * sets the version and year texts before the layout is fixed in size. Clicking a link goes through
 * RunCommand to OpenUrl, and CheckUpdate downloads the site's update descriptor and compares its
 * version with the running one.
 */
#include "ui/update/AboutBox.h"

#include "ui/base/Prompt.h"
#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "ui/update/HttpClient.h"
#include "core/update/UpdateInfo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <stdexcept>

namespace dudavavo {

namespace {

QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All the coordinates below are in a 64 by 64 box, and this scale maps them onto the pixmap;
    // at size 16, for example, everything is drawn at a quarter of its size.
    p.scale(size / 64.0, size / 64.0);
    // The supplement: a sheet with lines of text.
    p.setPen(QPen(QColor(70, 70, 90), 1.5));
    p.setBrush(QColor(250, 248, 236));
    p.drawRoundedRect(QRectF(8, 4, 40, 54), 3, 3);
    p.setPen(QPen(QColor(60, 90, 170), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        // The six lines are 6.5 apart, from y 14 down to 46.5.
        const double y = 14 + i * 6.5;
        // The first line and the odd ones end at x 42 and the other even ones at 36, so the text
        // lines look ragged.
        p.drawLine(QPointF(14, y), QPointF(i == 0 ? 42 : 36 + (i % 2) * 6, y));
    }
    // The seal.
    p.setPen(QPen(QColor(150, 20, 20), 1.5));
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QPointF(46, 48), 11, 11);
    p.setPen(QPen(QColor(255, 230, 120), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(46, 48), 6.5, 6.5);
    return pixmap;
}

} // namespace

QIcon ProgramIconImage()
{
    QIcon icon;
    // Each size is drawn on its own, so a small icon is painted at that size rather than shrunk
    // from a large pixmap.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(DrawIcon(size));
    }
    return icon;
}

bool OpenUrl(const QString& address)
{
    // OpenUrl either returns true or throws, never returns false, so a caller has to be ready to
    // catch the exception.
    if (!Prompt().OpenWithDefaultApp(QUrl(address))) {
        throw std::runtime_error("Cannot run default browser!");
    }
    return true;
}

const QString TAboutBox::SupportSubject = QStringLiteral("Dudavavo 2014");

TAboutBox::TAboutBox(const TSiteLinks& links, QWidget* parent, const QDate& today)
    : QDialog(parent)
    , m_links(links)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // Hides the context help button that some platforms put in a dialog's title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(DrawIcon(64));
    ProgramIcon->setFixedSize(64, 64);

    ProductName = new QLabel(dudavavo::ProductName, this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ProductName->setFont(big);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);

    Comments =
        new QLabel(QStringLiteral("Швидке заповнення додатків до\nсвідоцтв про присвоєння (підвищення)\n"
                                  "робітничої кваліфікації"),
                   this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setWordWrap(true);
    // The minimum width is the longest line of the text plus 40 pixels, so word wrap does not
    // split that line further.
    Comments->setMinimumWidth(
        Comments->fontMetrics().horizontalAdvance(QStringLiteral("свідоцтв про присвоєння (підвищення)")) +
        40);

    lblRights = new QLabel(this);
    lblRights->setObjectName(QStringLiteral("lblRights"));

    lblAuthorSite = NewLink(QStringLiteral("lblAuthorSite"));
    lblProgramSite = NewLink(QStringLiteral("lblProgramSite"));
    lblSupport = NewLink(QStringLiteral("lblSupport"));
    SetLinks(m_links);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(lblVersion);
    head->addLayout(names, 1);

    auto* rights = new QHBoxLayout;
    rights->addWidget(lblRights);
    rights->addWidget(lblAuthorSite);
    rights->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    layout->addLayout(head);
    layout->addSpacing(4);
    layout->addWidget(Comments);
    layout->addSpacing(4);
    layout->addLayout(rights);
    layout->addWidget(lblProgramSite);
    layout->addWidget(lblSupport);
    layout->addSpacing(6);
    layout->addWidget(OKButton, 0, Qt::AlignCenter);

    FormCreate(today);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::FormCreate(const QDate& today)
{
    lblVersion->setText(QStringLiteral("Версія ") + ProgramVersion);
    lblRights->setText(QStringLiteral("© 2019-%1,").arg(today.year()));
}

QString TAboutBox::MailUrl() const
{
    QUrl url(QStringLiteral("mailto:") + m_links.SupportMail);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), SupportSubject);
    url.setQuery(query);
    // Full encoding percent-encodes the subject, so the space in it becomes %20 in the mailto
    // address.
    return url.toString(QUrl::FullyEncoded);
}

void TAboutBox::SetLinks(const TSiteLinks& links)
{
    // The links are stored first because MailUrl reads the support address from m_links.
    m_links = links;
    ShowLink(lblAuthorSite, m_links.AuthorName, m_links.AuthorSiteUrl, QStringLiteral("Сайт автора"));
    // The program site shows its own address as the link caption.
    ShowLink(lblProgramSite, m_links.ProgramSiteUrl, m_links.ProgramSiteUrl, QStringLiteral("Сайт програми"));
    ShowLink(lblSupport, m_links.SupportMail, MailUrl(), QStringLiteral("Технічна підтримка"));
}

void TAboutBox::ShowLink(QLabel* link, const QString& caption, const QString& address, const QString& hint)
{
    // Both parts are escaped, so a quote or ampersand in an address or name cannot break the
    // anchor markup.
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%2</a>")
                      .arg(address.toHtmlEscaped(), caption.toHtmlEscaped()));
    link->setToolTip(hint + QStringLiteral("<br>") + address.toHtmlEscaped());
}

QLabel* TAboutBox::NewLink(const QString& objectName)
{
    auto* link = new QLabel(this);
    link->setObjectName(objectName);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // Through our own hand-over, so a failure is reported like the help command's.
    connect(link, &QLabel::linkActivated, this,
            [this](const QString& url) { RunCommand(this, [&url] { OpenUrl(url); }); });
    // Bold while hovered.
    link->setAttribute(Qt::WA_Hover);
    // The dialog watches each link's hover Enter and Leave events, which eventFilter uses to
    // toggle bold.
    link->installEventFilter(this);
    return link;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Only label targets are changed, and any other watched object passes through untouched.
        if (auto* link = qobject_cast<QLabel*>(watched)) {
            QFont font = link->font();
            font.setBold(event->type() == QEvent::Enter);
            link->setFont(font);
        }
    }
    // Every event still goes on to the base filter, so the link keeps its own hover and click
    // handling.
    return QDialog::eventFilter(watched, event);
}

QString TAboutBox::CheckUpdate(THttpClient& client, QString& sImportance) const
{
    // This marker is returned when there is no data folder or the download fails, which keeps it
    // apart from the empty result for an up-to-date program and from a setup file name.
    const QString noAnswer = QStringLiteral("000");
    if (AppDataDir().isEmpty()) {
        return noAnswer;
    }
    const QString local = AppDataDir() + TUpdateDescriptor::FileName;
    // The descriptor is a few lines; a site answering with more is not believed.
    constexpr qint64 MaxDescriptorBytes = 64 * 1024;
    if (!DownloadFile(client, m_links.ProgramSiteUrl + TUpdateDescriptor::FileName, local,
                      MaxDescriptorBytes)) {
        return noAnswer;
    }
    const TUpdateDescriptor d = TUpdateDescriptor::Read(local);
    // When there is no newer version, or no answer, sImportance is left as the caller passed it.
    if (!IsNewerVersion(d.LastVersion, ProgramVersion)) {
        return QString();
    }
    sImportance = d.Importance;
    return d.SetupFileName;
}

} // namespace dudavavo
