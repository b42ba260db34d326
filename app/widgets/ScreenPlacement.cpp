#include "ScreenPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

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

// One title bar, at least as tall as the style draws one: a window system
// that tells a thinner frame would leave the cascade's steps hard to see.
int CascadeStep(const QWidget &window, const QMargins &margins)
{
    return std::max(margins.top(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
}

// Another shown window of the program whose frame begins within half a step of spot.
bool PlaceTaken(const QWidget &window, QPoint spot, int step)
{
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->isMinimized()
            || (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog))
            continue;
        const QPoint offset = other->frameGeometry().topLeft() - spot;
        if (std::abs(offset.x()) * 2 < step && std::abs(offset.y()) * 2 < step)
            return true;
    }
    return false;
}

// The first free place of the cascade from spot on.
QPoint FreeCascadePlace(const QWidget &window, QPoint spot, const QMargins &margins)
{
    const int step = CascadeStep(window, margins);
    const QScreen *screen = QGuiApplication::screenAt(spot);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize frame = window.size().grownBy(margins);
    // Each window of the program can take one place: there are no more to pass.
    for (qsizetype passed = 0; passed <= QApplication::topLevelWidgets().size(); ++passed) {
        const QRect rect(spot, frame);
        if (!area.isEmpty() && (rect.right() > area.right() || rect.bottom() > area.bottom())
            && spot != area.topLeft())
            spot = area.topLeft();
        if (!PlaceTaken(window, spot, step))
            break;
        spot += QPoint(step, step);
    }
    return spot;
}

} // namespace

QPoint NextCascadePlace(const QWidget &window, QPoint frameTopLeft)
{
    const QMargins margins = FrameMargins(window);
    const int step = CascadeStep(window, margins);
    return FreeCascadePlace(window, frameTopLeft + QPoint(step, step), margins);
}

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
        frame.moveTopLeft(NextCascadePlace(window, opener->frameGeometry().topLeft()));
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
        frame.moveTopLeft(FreeCascadePlace(window, frame.topLeft(), margins));
    }
    const QScreen *screen = ScreenOf(frame, opener);
    const QRect fitted = FitRectInto(frame, screen ? screen->availableGeometry() : QRect());
    const QRect client = fitted.marginsRemoved(margins);
    if (client != window.geometry() || !window.testAttribute(Qt::WA_Moved))
        window.setGeometry(client);
}
