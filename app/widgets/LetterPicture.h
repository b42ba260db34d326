#pragma once
// The 16 x 16 pictures painted where the program carries no bitmap: a
// white letter on a coloured square or disc, edged a shade darker.

#include <QColor>
#include <QPixmap>

enum class LetterShape {
    Square, // rounded, smoothed: a kind's or an image list's picture
    Disc,   // a mark beside a row's picture
};

QPixmap LetterPicture(const QColor &colour, const char *letter, LetterShape shape = LetterShape::Square);
