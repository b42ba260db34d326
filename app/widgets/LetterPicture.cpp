/*
 * Paints a letter picture: a filled outline in the given colour, edged with its darker shade, and
 * a bold white letter centred over the whole 16 x 16.
 */
#include "LetterPicture.h"

#include <QPainter>

QPixmap LetterPicture(const QColor &colour, const char *letter, LetterShape shape)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const bool square = shape == LetterShape::Square;
    painter.setRenderHint(QPainter::Antialiasing, square);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    if (square)
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    else
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // The disc's letter is a pixel smaller, the disc being 13 pixels across to the square's 15.
    font.setPixelSize(square ? 11 : 10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letter));
    painter.end();
    return pixmap;
}
