/*
 * Hands out the data pane's pictures by index. The shell's image list supplies any index where it
 * holds a non-null icon. The three mark indices otherwise get a painted letter disc, and any other
 * index gets an empty icon. A row icon puts a user or built-in mark beside a kind icon in one 32 x
 * 16 picture. Row icons for kinds inside the shell's image count are made once and cached; other
 * kinds are painted on each call.
 */
#include "DataPaneImages.h"

#include "DataPaneKinds.h"
#include "LetterPicture.h"
#include "ShellImages.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// Paints the fallback for the user, built-in and not-held marks as a coloured disc with a letter.
// Any other index finds no row in kMarks and returns a null icon.
QIcon PaintMark(int index)
{
    struct Mark {
        int index;
        QColor colour;
        const char *letter;
    };
    static const Mark kMarks[] = {
        {DataPaneKinds::kIconUserFormat, QColor(30, 140, 60), "U"},
        {DataPaneKinds::kIconBuiltInFormat, QColor(110, 110, 110), "B"},
        {DataPaneKinds::kIconFormatNotHeld, QColor(190, 40, 40), "?"},
    };
    for (const Mark &m : kMarks) {
        if (m.index == index)
            return QIcon(LetterPicture(m.colour, m.letter, LetterShape::Disc));
    }
    return QIcon();
}

// A name-list row's picture: its user or built-in mark left of its kind icon.
QIcon MarkedIcon(bool user, int kind)
{
    // The picture has two 16 x 16 cells, the mark at x 0 and the kind at x 16. The transparent
    // fill leaves any part neither icon covers see-through.
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int mark = user ? DataPaneKinds::kIconUserFormat : DataPaneKinds::kIconBuiltInFormat;
    painter.drawPixmap(0, 0, DataPaneImage(mark).pixmap(16, 16));
    painter.drawPixmap(16, 0, DataPaneImage(kind).pixmap(16, 16));
    // Painting ends before the pixmap is wrapped, so the icon gets the finished picture.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon DataPaneImage(int index)
{
    const QList<QIcon> &images = ShellImageList();
    // A negative index, one past the list's end, or a null entry falls through to the painted
    // mark.
    if (index >= 0 && index < images.size() && !images[index].isNull())
        return images[index];
    return PaintMark(index);
}

QIcon DataPaneRowIcon(bool user, int kind)
{
    // Every kind with each mark, made once.
    static const auto icons = [] {
        // Row 0 holds the built-in marked icons and row 1 the user marked icons, one entry for
        // each kind index from 0 to kShellImageCount - 1.
        std::array<std::array<QIcon, kShellImageCount>, 2> made;
        for (int i = 0; i < kShellImageCount; ++i) {
            made[0][size_t(i)] = MarkedIcon(false, i);
            made[1][size_t(i)] = MarkedIcon(true, i);
        }
        return made;
    }();
    // A kind outside the cached range is still drawn, but it is painted anew on every call.
    return kind >= 0 && kind < kShellImageCount ? icons[user ? 1 : 0][size_t(kind)] : MarkedIcon(user, kind);
}
