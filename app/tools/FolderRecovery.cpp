/*
 * Runs FolderSwap::Recover and reports the outcome: nothing when nothing was done, an information
 * box after a mend, and on failure the notice in why if given, else a warning box.
 */
#include "FolderRecovery.h"

#include "FolderSwap.h"
#include "Prompts.h"
#include "ResourceIds.h"

bool RecoverFolder(QWidget* owner, const QString& folder, QString* why)
{
    using Outcome = FolderSwap::Recovery::Outcome;
    const FolderSwap::Recovery recovery = FolderSwap::Recover(folder);
    if (recovery.outcome == Outcome::None)
        return true;
    const bool mended = recovery.outcome == Outcome::Mended;
    if (!mended && why != nullptr) {
        *why = recovery.notice;
        return false;
    }
    MessageBox(owner, recovery.notice, PromptText(IDS_SWAP_RECOVERY_CAPTION),
               MB_OK | (mended ? MB_ICONINFORMATION : MB_ICONWARNING));
    return mended;
}
