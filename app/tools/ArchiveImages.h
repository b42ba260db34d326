#pragma once
// The archive tools' image list, 16 x 16 pictures drawn by the program, by
// the index each tool's rows give: the extraction tree's row kinds and the
// restoration tool's generator rows with their compatibility marks. A
// generator row's selection and a memory row's choice are the row's own
// check box, so the list holds no pictures for those.

#include <QIcon>
#include <QList>

enum ArchivePicture : int {
    kArchiveFormatMemory = 0,
    kArchiveIncompatible = 1, // a generator that cannot take the data
    kArchiveCompatible = 2,   // one that can
    kArchiveComGenerator = 3, // on a COM or GPIB port
    kArchiveCardGenerator = 4, // on an ISA or PCI port
    kArchiveImageMemory = 5,
    kArchiveSequenceMemory = 6,
    kArchiveKnobMemory = 7,
    kArchiveFolder = 8,
    kArchiveInformation = 9,
    kArchiveFontMemory = 12,
    kArchiveLutMemory = 13,
    kArchiveBitmapMemory = 14,
    kArchiveAliasMemory = 15,
    kArchiveFirmwareMemory = 16,
    kArchiveUnknownFirmware = 17,
    kArchivePictureCount = 18,
};

const QList<QIcon> &ArchiveImageList();
