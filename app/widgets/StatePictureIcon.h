#pragma once
// A list row's picture as the program's lists show it: the row's state
// picture left of its own, both from one image list of 16 x 16 pictures.

#include <QIcon>
#include <QList>

// images[state] (none when out of range) left of images[picture], 32 x 16.
QIcon StatePictureIcon(const QList<QIcon> &images, int state, int picture);
