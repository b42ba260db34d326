#pragma once
// Format command files: the lines that build and store a format on a
// generator, the arguments every command file's reader reads alike (the
// reader of a format's lines is FormatCommandParser) and the writing of a
// command file's lines.

#include "FormatRecord.h"

#include <QString>
#include <QStringList>

class CCommandReader;

// The file's lines, header first, without line ends (the file ends each
// with CR LF). name goes unchanged after FMTN, NAME and FMTA.
QStringList FormatCommandLines(const FormatRecord &record, const QString &name);

// A name argument: the next token, or the text between double quotes
// (blanks and all) when the token opens with one. False when there is none
// or it is empty.
bool ReadNameArgument(CCommandReader &reader, QString &name);

// A whole-number argument of mnemonic: the next token, a number of 32 bits.
// False with why (a box's text) when there is none or it is no such number.
bool ReadWholeNumberArgument(CCommandReader &reader, const char *mnemonic, qint32 &value, QString &why);

// A command file of these lines, each ended with CR LF, written whole.
// False with failure (a box's text) when it could not be written.
bool WriteCommandLines(const QString &path, const QStringList &lines, QString &failure);
