/*
 * Draws each archive picture with QPainter on a transparent 16 x 16 pixmap and wraps it in a
 * QIcon. ArchiveImageList pairs every enum index with its drawing function in one table, builds
 * the list once on the first call and hands out the same list after that. Slots 10 and 11 have no
 * table entry, so they hold null icons. ArchiveDrawBox has no slot of its own; it is the frame
 * under the font picture.
 */
#include "ArchiveImages.h"

#include <QPainter>
#include <QPixmap>


namespace {

// The side of every pixmap in pixels; each drawing function places its shapes by hand within 0 to
// 15 on both axes.
constexpr int kArchiveImageSize = 16;

void ArchiveDrawFormat(QPainter &p) // a screen with its scan lines
{
    p.setPen(QColor(0, 0, 96));
    p.setBrush(QColor(40, 90, 200));
    p.drawRect(1, 2, 13, 10);
    p.setPen(QColor(180, 210, 255));
    // Lines at y 4, 6, 8 and 10, all inside the screen rectangle, which spans y 2 to 12.
    for (int y = 4; y <= 10; y += 2)
        p.drawLine(3, y, 12, y);
    p.setPen(Qt::black);
    p.drawLine(5, 14, 10, 14);
}

void ArchiveDrawBox(QPainter &p)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
}

void ArchiveDrawCross(QPainter &p)
{
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(3, 3, 12, 12);
    p.drawLine(12, 3, 3, 12);
}

void ArchiveDrawTick(QPainter &p)
{
    p.setPen(QPen(QColor(0, 150, 0), 2));
    p.drawPolyline(QPolygon({{3, 8}, {6, 12}, {13, 3}}));
}

void ArchiveDrawComGenerator(QPainter &p) // a stand-alone unit with its display
{
    p.setPen(Qt::black);
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(0, 4, 15, 8);
    p.setBrush(QColor(0, 160, 0));
    p.drawRect(2, 6, 6, 3);
    p.setBrush(Qt::black);
    p.drawEllipse(11, 6, 2, 2);
}

void ArchiveDrawCardGenerator(QPainter &p) // a board with its edge connector
{
    p.setPen(QColor(0, 80, 0));
    p.setBrush(QColor(30, 140, 60));
    p.drawRect(0, 2, 15, 9);
    p.setBrush(Qt::black);
    p.drawRect(4, 5, 5, 3);
    p.setPen(QColor(220, 180, 40));
    for (int x = 2; x <= 13; x += 2)
        p.drawLine(x, 12, x, 14);
}

void ArchiveDrawImage(QPainter &p) // a picture: sky, sun and a hill
{
    p.setPen(Qt::black);
    p.setBrush(QColor(150, 200, 255));
    p.drawRect(1, 2, 13, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 0));
    p.drawEllipse(9, 4, 3, 3);
    p.setBrush(QColor(40, 140, 40));
    p.drawPolygon(QPolygon({{2, 13}, {6, 7}, {10, 13}}));
}

void ArchiveDrawSequence(QPainter &p) // three frames after one another
{
    p.setPen(Qt::black);
    for (int i = 0; i < 3; ++i) {
        // Blue drops by 60 per frame: white, then (255, 255, 195), then (255, 255, 135). Each
        // frame is shifted 4 pixels right and down, starting at 1, 5 and 9, and each is drawn over
        // the one before.
        p.setBrush(QColor(255, 255, 255 - 60 * i));
        p.drawRect(1 + 4 * i, 1 + 4 * i, 7, 6);
    }
}

void ArchiveDrawKnob(QPainter &p) // a knob with its pointer
{
    p.setPen(Qt::black);
    p.setBrush(QColor(120, 120, 120));
    p.drawEllipse(2, 2, 11, 11);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(8, 8, 11, 4);
}

void ArchiveDrawFolder(QPainter &p)
{
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 208, 96));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
}

void ArchiveDrawInformation(QPainter &p) // a blue dot with a white stroke
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 200));
    p.drawEllipse(2, 2, 11, 11);
    p.setBrush(Qt::white);
    p.drawRect(7, 6, 2, 5);
    p.drawRect(7, 4, 2, 1);
}

void ArchiveDrawFont(QPainter &p) // a letter drawn as strokes
{
    ArchiveDrawBox(p);
    p.setPen(QPen(QColor(90, 40, 150), 2));
    p.drawPolyline(QPolygon({{4, 12}, {7, 4}, {11, 12}}));
    p.drawLine(5, 9, 10, 9);
}

void ArchiveDrawLut(QPainter &p) // four colour cells
{
    const QColor cells[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        p.fillRect(2 + 6 * (i % 2), 2 + 6 * (i / 2), 6, 6, cells[i]);
    p.setPen(Qt::black);
    // With no brush, the outline draws only its edge and leaves the cells showing.
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 2, 11, 11);
}

void ArchiveDrawBitmap(QPainter &p) // a grid of pixels
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.fillRect(2 + 3 * x, 2 + 3 * y, 3, 3, (x + y) % 2 ? QColor(200, 120, 20) : QColor(255, 240, 200));
    p.setPen(Qt::black);
    p.drawRect(1, 1, 13, 13);
}

void ArchiveDrawAlias(QPainter &p) // a bent arrow: one name for another
{
    p.setPen(QPen(QColor(0, 100, 140), 2));
    p.drawPolyline(QPolygon({{3, 3}, {3, 10}, {12, 10}}));
    p.drawPolyline(QPolygon({{9, 7}, {12, 10}, {9, 13}}));
}

void ArchiveDrawFirmware(QPainter &p) // a chip with its legs
{
    p.setPen(Qt::black);
    p.setBrush(QColor(50, 50, 50));
    p.drawRect(3, 3, 9, 9);
    // i takes the values 4, 7 and 10, so the chip gets three legs above and three below.
    for (int i = 4; i <= 11; i += 3) {
        p.drawLine(i, 0, i, 2);
        p.drawLine(i, 13, i, 15);
    }
}

void ArchiveDrawUnknown(QPainter &p) // a warning triangle
{
    p.setPen(QColor(140, 0, 0));
    p.setBrush(QColor(255, 200, 0));
    p.drawPolygon(QPolygon({{8, 1}, {15, 14}, {1, 14}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(7, 5, 2, 5);
    p.drawRect(7, 11, 2, 2);
}

QIcon ArchiveIcon(void (*draw)(QPainter &))
{
    QPixmap pixmap(kArchiveImageSize, kArchiveImageSize);
    // A QPixmap starts with undefined contents, so the fill is needed; it also lets every pixel no
    // shape touches show what lies behind the icon.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter);
    // Ends the painter so the drawing is finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const QList<QIcon> &ArchiveImageList()
{
    // A function-local static, so the lambda runs once, on the first call; every later call
    // returns the same list, and the reference stays valid for the rest of the program.
    static const QList<QIcon> images = [] {
        struct Painted {
            int index;
            void (*draw)(QPainter &);
        };
        const Painted painted[] = {
            {kArchiveFormatMemory, ArchiveDrawFormat},     {kArchiveIncompatible, ArchiveDrawCross},
            {kArchiveCompatible, ArchiveDrawTick},            {kArchiveComGenerator, ArchiveDrawComGenerator},
            {kArchiveCardGenerator, ArchiveDrawCardGenerator}, {kArchiveImageMemory, ArchiveDrawImage},
            {kArchiveSequenceMemory, ArchiveDrawSequence}, {kArchiveKnobMemory, ArchiveDrawKnob},
            {kArchiveFolder, ArchiveDrawFolder},           {kArchiveInformation, ArchiveDrawInformation},
            {kArchiveFontMemory, ArchiveDrawFont},         {kArchiveLutMemory, ArchiveDrawLut},
            {kArchiveBitmapMemory, ArchiveDrawBitmap},     {kArchiveAliasMemory, ArchiveDrawAlias},
            {kArchiveFirmwareMemory, ArchiveDrawFirmware}, {kArchiveUnknownFirmware, ArchiveDrawUnknown},
        };
        // Starts with kArchivePictureCount null icons; any index the table leaves out stays null.
        QList<QIcon> list(kArchivePictureCount);
        for (const Painted &p : painted)
            list[p.index] = ArchiveIcon(p.draw);
        return list;
    }();
    return images;
}
