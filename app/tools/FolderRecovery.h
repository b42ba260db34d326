#pragma once
// The tools' one way to open a folder whose files a killed program may
// have been replacing: FolderSwap::Recover mends it, and the user is told
// in one box what was done.

class QString;
class QWidget;

// Mends folder, and when anything was done says so in one box over owner.
// False when it could not be mended; with why given the text goes there
// for the caller to tell with its own failure, else the box shows it.
bool RecoverFolder(QWidget* owner, const QString& folder, QString* why = nullptr);
