#pragma once
// A firmware image as the download takes it: read once from the file the
// user chose and checked there, so what is flashed is what was checked and
// nothing opens that file again (it may have become a FIFO meanwhile).

#include <QByteArray>
#include <QString>

struct FirmwareImage {
    QString file;     // the file the user chose: the texts name it
    QByteArray bytes; // its bytes, as checked
    // A private copy of bytes named "firmware.bin", for the transfer that
    // takes a path (GPIB's, through the library); empty when none was made.
    QString copy;
};
