#include "KnobListPictures.h"

#include "LetterPicture.h"

#include <QHash>

namespace {

struct Picture {
    QColor colour;
    const char *letter;
};

// By kind; the colours of the main window's kind icons.
const Picture kPictures[] = {
    {QColor(150, 150, 150), "?"}, {QColor(30, 100, 180), "F"}, {QColor(180, 60, 140), "I"},
    {QColor(60, 140, 140), "S"},  {QColor(150, 150, 150), "?"}, {QColor(200, 120, 20), "*"},
};

} // namespace

QIcon KindPicture(int kind)
{
    static QHash<int, QIcon> cache;
    const int index = kind >= 1 && kind <= 5 ? kind : 0;
    if (!cache.contains(index))
        cache.insert(index, QIcon(LetterPicture(kPictures[index].colour, kPictures[index].letter)));
    return cache.value(index);
}
