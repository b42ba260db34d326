/*
 * Composes two 16 x 16 pictures of one image list side by side into a 32 x 16 icon.
 */
#include "StatePictureIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon StatePictureIcon(const QList<QIcon> &images, int state, int picture)
{
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (state >= 0 && state < images.size())
        painter.drawPixmap(0, 0, images[state].pixmap(16, 16));
    // Either half stays transparent when its index is out of range.
    if (picture >= 0 && picture < images.size())
        painter.drawPixmap(16, 0, images[picture].pixmap(16, 16));
    painter.end();
    return QIcon(pixmap);
}
