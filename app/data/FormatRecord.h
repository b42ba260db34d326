#pragma once
// The flat form of a format: what is sent to a generator, written to a
// command file and read back from either. Never stored in a data file.

#include "CKindValue.h"

#include <QString>
#include <QtGlobal>

struct FormatRecord {
    QString name;
    double lineRate = 0;
    // Whole counts, kept as doubles (a command file may give fractions).
    double hActive = 0, hTotal = 0, hSyncDelay = 0, hSyncWidth = 0;
    double vActive = 0, vTotal = 0, vSyncDelay = 0, vSyncWidth = 0;
    qint32 pcpg = 0;
    qint32 eqBefore = 0, eqAfter = 0;
    qint32 syncOnRed = 0, syncOnGreen = 0, syncOnBlue = 0;
    qint32 hSyncPolarity = 0, vSyncPolarity = 0, cSyncPolarity = 0;
    qint32 hSyncGate = 0, vSyncGate = 0, cSyncGate = 0;
    qint32 pedestalOn = 0;
    qint32 gammaOn = 0;
    qint32 interlaced = 0;
    CAcsKind acsKind;
    CDcsKind dcsKind;
    CDssKind dssKind;
    CSyncSelect syncSelect;
    CVideoKind videoKind;
    double hImageSize = 0, vImageSize = 0;
    double pedestalLevel = 0;
    qint32 sizeUnit = 0;
    double gamma = 0;
    double videoSwing = 0, syncSwing = 0;
    qint32 repeatField = 0, pixelDepth = 0, avcs = 0;
};

// Empty when the format can be calculated from the record's numbers: each
// is finite, and the line rate and both totals, which the rates and times
// are divided by, are above 0; otherwise a sentence naming the first value
// that is not. The rest is taken as it comes, outside the format editor's
// entry ranges too.
QString CheckFormatRecord(const FormatRecord &record);
