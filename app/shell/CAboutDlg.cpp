/*
 * Builds the about box (logo, version and maker lines, and the generator library's version) and
 * can close itself after a delay as a start-up splash. The constructor lays out the controls. The
 * first show fills in the library version and, when autoClose is set, starts a timer. The timer's
 * length is the splash interval, which is shared by every about box. When the timer fires, the
 * dialog closes as Cancel would.
 */
#include "CAboutDlg.h"

#include "CGenerator.h"

#include "BitmapResources.h"
#include "DialogControls.h"
#include "Numbers.h"
#include "Prompts.h"
#include "StringTable.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>

namespace {

// A global: the program shows one splash, at start-up, and tests and the
// start-up benchmark shorten it before the start-up they drive.
int g_splashMs = CAboutDlg::kSplashMs;

// The product logo, painted when the program carries no bitmap 307.
QPixmap Logo()
{
    // A loaded bitmap wins; only when it is null is the 32 by 32 picture below drawn instead.
    QPixmap logo = LoadBitmapResource(IDB_LOGO);
    if (!logo.isNull())
        return logo;
    logo = QPixmap(32, 32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 170));
    painter.setPen(Qt::NoPen);
    // A rounded square inset one pixel on each side with corner radius 6, then a bold white letter
    // centred over it.
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("Z"));
    return logo;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_ABOUTBOX));
    setWindowTitle(LoadString(IDS_ABOUT_TITLE));
    BuildControls();
}

void CAboutDlg::BuildControls()
{
    SetDialogSize(this, 217, 55);
    auto *picture = AddControl<QLabel>(this, kNoControlId, 11, 17, 20, 20);
    picture->setPixmap(Logo());
    AddControl<QLabel>(this, kNoControlId, 40, 10, 132, 8, LoadString(IDS_ABOUT_VERSION));
    AddControl<QLabel>(this, IDC_MAKER_LINE, 40, 25, 132, 8, LoadString(IDS_ABOUT_MAKER));
    AddControl<QLabel>(this, IDC_LIBRARY_VERSION, 40, 40, 132, 8);
    auto *ok = AddControl<QPushButton>(this, IDOK, 178, 7, 32, 14, LoadString(IDS_OK));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::LibraryVersionText(double version)
{
    return FormatString(IDS_LIBRARY_VERSION, {FormatVersion(version)});
}

int CAboutDlg::SplashInterval()
{
    return g_splashMs;
}

void CAboutDlg::SetSplashInterval(int ms)
{
    // Zero or a negative value restores the default: SetSplashInterval(0) leaves kSplashMs,
    // SetSplashInterval(50) gives 50 ms.
    g_splashMs = ms > 0 ? ms : kSplashMs;
}

void CAboutDlg::showEvent(QShowEvent *event)
{
    // OnInitDialog runs on the first show only, so hiding and showing again neither refreshes the
    // version text nor starts a second timer.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

bool CAboutDlg::OnInitDialog()
{
    FindControl<QLabel>(this, IDC_LIBRARY_VERSION)->setText(LibraryVersionText(CGenerator::LibraryVersion()));
    if (autoClose) {
        // The interval is read once, when the dialog first shows; a SetSplashInterval after that
        // does not change this dialog's timer.
        m_timerInterval = g_splashMs;
        m_timerId = startTimer(g_splashMs);
    }
    return true;
}

void CAboutDlg::timerEvent(QTimerEvent *event)
{
    OnTimer(event->timerId());
}

void CAboutDlg::OnTimer(int timerId)
{
    // A timer id of 0, or one that is not this dialog's timer, shows the failure box and leaves
    // the dialog open.
    if (timerId == 0 || timerId != m_timerId) {
        AfxMessageBox(PromptText(IDS_KILL_TIMER_FAILED), MB_OK);
        return;
    }
    killTimer(timerId);
    // Zeroed after killTimer, so m_timerId never names a stopped timer.
    m_timerId = 0;
    close(); // like Cancel
}
