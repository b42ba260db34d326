#include "ScreenPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// One coordinate of a span placed within [low, low + room).
int FitSpan(int start, int length, int low, int room)
{
    return std::clamp(start, low, low + room - length);
}

// The window system's frame: as the window has it once mapped, else as
// another window of the program has it, else the style's title bar and a
// thin border (a first window, or a window system that tells none).
QMargins FrameMargins(const QWidget &window)
{
    if (const QWindow *handle = window.windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        const QWindow *handle = other->windowHandle();
        if (other != &window && other->isVisible() && handle && !handle->frameMargins().isNull())
            return handle->frameMargins();
    }
    const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(border, title + border, border, border);
}

const QWidget *Opener(const QWidget &window)
{
    const QWidget *active = QApplication::activeWindow();
    return active && active != &window && active->isVisible() ? active : nullptr;
}

QScreen *ScreenOf(const QRect &frame, const QWidget *opener)
{
    if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    if (opener && opener->screen())
        return opener->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

QRect FitRectInto(QRect rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveTopLeft(QPoint(FitSpan(rect.left(), rect.width(), area.left(), area.width()),
                            FitSpan(rect.top(), rect.height(), area.top(), area.height())));
    return rect;
}

void PlaceOnScreen(QWidget &window, std::optional<QPoint> frameTopLeft)
{
    // The window system gives a maximised or full-screen window its place.
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QMargins margins = FrameMargins(window);
    const QWidget *opener = Opener(window);
    QRect frame(QPoint(), window.size().grownBy(margins));
    if (frameTopLeft) {
        frame.moveTopLeft(*frameTopLeft);
    } else if (window.testAttribute(Qt::WA_Moved)) {
        frame.moveTopLeft(window.geometry().topLeft() - QPoint(margins.left(), margins.top()));
    } else if (opener) {
        frame.moveTopLeft(opener->frameGeometry().topLeft() + QPoint(margins.top(), margins.top()));
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    const QScreen *screen = ScreenOf(frame, opener);
    const QRect fitted = FitRectInto(frame, screen ? screen->availableGeometry() : QRect());
    const QRect client = fitted.marginsRemoved(margins);
    if (client != window.geometry() || !window.testAttribute(Qt::WA_Moved))
        window.setGeometry(client);
}
