#include "KnobListPictures.h"

#include "LetterPicture.h"

#include <array>
#include <iterator>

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
    // Painted once, on first use.
    static const auto pictures = [] {
        std::array<QIcon, std::size(kPictures)> painted;
        for (size_t i = 0; i < painted.size(); ++i)
            painted[i] = QIcon(LetterPicture(kPictures[i].colour, kPictures[i].letter));
        return painted;
    }();
    return pictures[size_t(kind >= 1 && kind <= 5 ? kind : 0)];
}
