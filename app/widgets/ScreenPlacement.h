#pragma once
// Where a window of the program opens: wholly on the screen it opens on,
// frame and status bar included, whether the window manager would have put
// it (a new window cascaded below the last one), the profile remembered it
// or the program cascades it. Every top-level window places itself through
// PlaceOnScreen as it is shown, before the window system maps it.

#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// rect moved, and shrunk where it is larger, so that it lies wholly within
// area; unchanged when it does already. An empty area leaves it as it is.
QRect FitRectInto(QRect rect, const QRect &area);

// Gives window a place of its own, wholly within the available geometry of
// its screen: at frameTopLeft when given (a cascade); else where it stands
// when it has a place (a remembered one, or where it was before it was
// hidden); else one title bar below and right of the window the user works
// in, or centred on the screen when there is none, and on down the cascade
// while another window of the program stands there. The window keeps its
// size where the screen has room for it.
void PlaceOnScreen(QWidget &window, std::optional<QPoint> frameTopLeft = std::nullopt);

// Where window's frame goes next in a cascade after a frame at frameTopLeft:
// one title bar below and right of it, and further on while another shown
// window of the program stands there (from the screen's top left again
// where the cascade would leave the screen).
QPoint NextCascadePlace(const QWidget &window, QPoint frameTopLeft);
