/*
 * Builds the program's list of 16 x 16 pictures once, on first use, and derives row and tool
 * pictures. The list is cut from the bitmap strip when the strip holds every picture, with white
 * made transparent; otherwise the list is painted as letters. RowIcon puts a mark left of a row's
 * picture through StatePictureIcon, and LinkLostRowIcon strikes the picture through. Both cache
 * their results for in-range indexes and compose any other index on each call. Every derived
 * picture reads ShellImageList, so the list is built before the first of them.
 */
#include "ShellImages.h"

#include "BitmapResources.h"
#include "LetterPicture.h"
#include "StatePictureIcon.h"
#include "StringTable.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// One painted slot: the list index it fills, with the colour and letter LetterPicture draws there.
struct Painted {
    int index;
    QColor colour;
    const char *letter;
};

// Stand-ins drawn when the program carries no bitmap 130.
const Painted kPainted[] = {
    {kImageIdBadge, QColor(70, 110, 170), "#"},  {kMarkModified, QColor(200, 40, 40), "*"},
    {kMarkEditorOpen, QColor(40, 120, 200), "E"}, {kImageStandAlone, QColor(90, 90, 90), "U"},
    {kImageCard, QColor(30, 130, 60), "C"},       {kIconKnobList, QColor(150, 100, 30), "K"},
    {kImageClock, QColor(90, 90, 160), "T"},      {kIconFormat, QColor(30, 100, 180), "F"},
    {kIconImage, QColor(180, 60, 140), "I"},      {kIconSequence, QColor(60, 140, 140), "S"},
    {kImageUnit, QColor(90, 90, 90), "G"},        {kImageChip, QColor(40, 40, 40), "V"},
    {kImageConnector, QColor(120, 120, 40), "P"}, {kIconFont, QColor(100, 60, 160), "A"},
    {kIconPixelMap, QColor(200, 120, 20), "M"},
};

QList<QIcon> BuildImages()
{
    QList<QIcon> images(kShellImageCount);
    const QPixmap strip = LoadBitmapResource(IDB_LIST_IMAGES);
    // The strip must hold all kShellImageCount pictures side by side, 16 pixels each; a narrower
    // strip, or a null one of width 0, falls back to painted letters.
    if (strip.width() >= 16 * kShellImageCount) {
        // White is the transparent colour of the strip.
        for (int i = 0; i < kShellImageCount; ++i) {
            // Picture i starts at x = i * 16; picture 3, for instance, takes columns 48 to 63.
            QPixmap one = strip.copy(i * 16, 0, 16, 16);
            one.setMask(one.createMaskFromColor(Qt::white));
            images[i] = QIcon(one);
        }
        return images;
    }
    // Slots that kPainted does not name stay null icons.
    for (const Painted &p : kPainted)
        images[p.index] = QIcon(LetterPicture(p.colour, p.letter));
    return images;
}

// The row's own picture, crossed by a red stroke on a white edge: the
// generator does not answer. 16 x 16, as the list's pictures are.
QIcon StruckThrough(int icon)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QList<QIcon> &images = ShellImageList();
    // An index outside the list leaves only the stroke on a transparent ground.
    if (icon >= 0 && icon < images.size())
        painter.drawPixmap(0, 0, images[icon].pixmap(16, 16));
    painter.setRenderHint(QPainter::Antialiasing);
    // The 5-pixel white stroke under the 3-pixel red one leaves a 1-pixel white edge on each side.
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
    painter.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const QList<QIcon> &ShellImageList()
{
    static const QList<QIcon> images = BuildImages();
    return images;
}

QIcon RowIcon(int mark, int icon)
{
    // Every picture with each mark a row shows, made once.
    static constexpr int kRowMarks[] = {0, kMarkModified, kMarkEditorOpen};
    // Three rows of kShellImageCount pictures, one row per mark; mark 0 becomes state -1, which
    // StatePictureIcon leaves blank.
    static const auto icons = [] {
        std::array<std::array<QIcon, kShellImageCount>, std::size(kRowMarks)> made;
        for (size_t m = 0; m < made.size(); ++m)
            for (int i = 0; i < kShellImageCount; ++i)
                made[m][size_t(i)] = StatePictureIcon(ShellImageList(), kRowMarks[m] > 0 ? kRowMarks[m] : -1, i);
        return made;
    }();
    // A mark outside kRowMarks, or a picture index out of range, is composed afresh on each call,
    // with a mark of 0 or below again drawing no state.
    const auto *row = std::find(std::begin(kRowMarks), std::end(kRowMarks), mark);
    if (row == std::end(kRowMarks) || icon < 0 || icon >= kShellImageCount)
        return StatePictureIcon(ShellImageList(), mark > 0 ? mark : -1, icon);
    // The mark's place in kRowMarks picks the cached row; kMarkEditorOpen, for example, picks row
    // 2.
    return icons[size_t(row - std::begin(kRowMarks))][size_t(icon)];
}

QString MarkTip(int mark)
{
    switch (mark) {
    case kMarkModified: return LoadString(IDS_MARK_MODIFIED);
    case kMarkEditorOpen: return LoadString(IDS_MARK_EDITOR_OPEN);
    // A mark without a tip gives an empty string.
    default: return {};
    }
}

QIcon NewItemToolImage()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sheet with its corner folded.
    const QPointF sheet[] = {{2.5, 1.5}, {9.5, 1.5}, {13.5, 5.5}, {13.5, 14.5}, {2.5, 14.5}};
    painter.setPen(QColor(40, 70, 130));
    painter.setBrush(QColor(235, 242, 255));
    painter.drawPolygon(sheet, 5);
    // These two lines draw the folded corner's crease.
    painter.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 5.5));
    painter.drawLine(QPointF(9.5, 5.5), QPointF(13.5, 5.5));
    // The spark.
    painter.setPen(QPen(QColor(230, 150, 0), 1.5));
    // A cross and a diagonal cross through (7, 8) make an eight-armed spark.
    painter.drawLine(QPointF(4, 8), QPointF(10, 8));
    painter.drawLine(QPointF(7, 5), QPointF(7, 11));
    painter.drawLine(QPointF(5, 6), QPointF(9, 10));
    painter.drawLine(QPointF(9, 6), QPointF(5, 10));
    painter.end();
    return QIcon(pixmap);
}

QIcon DeleteToolImage()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor edge(130, 30, 20);
    painter.setPen(edge);
    // Lid and handle.
    painter.setBrush(QColor(220, 70, 50));
    painter.drawRect(QRectF(2.5, 3.5, 11, 2));
    painter.drawRect(QRectF(6.5, 1.5, 3, 2));
    // The bin, narrowing to its foot, with its ribs.
    const QPointF bin[] = {{3.5, 5.5}, {12.5, 5.5}, {11.5, 14.5}, {4.5, 14.5}};
    painter.setBrush(QColor(200, 50, 40));
    painter.drawPolygon(bin, 4);
    painter.setPen(QColor(250, 200, 190));
    // Ribs at x 6, 8 and 10 fall inside the bin's narrowest span, 4.5 to 11.5.
    for (double x : {6.0, 8.0, 10.0})
        painter.drawLine(QPointF(x, 7.5), QPointF(x, 12.5));
    painter.end();
    return QIcon(pixmap);
}

QIcon LinkLostRowIcon(int icon)
{
    // Every picture struck through, made once.
    static const auto icons = [] {
        std::array<QIcon, kShellImageCount> made;
        for (int i = 0; i < kShellImageCount; ++i)
            made[size_t(i)] = StruckThrough(i);
        return made;
    }();
    // An out-of-range index gets the stroke alone, drawn anew each call.
    return icon >= 0 && icon < kShellImageCount ? icons[size_t(icon)] : StruckThrough(icon);
}
