// The link's own prompt point: its boxes are the generator's. The scan
// reports nothing here.

void CGenerator::ShowCommandFailure(const CommandFailure &failure)
{
    MessageBox(nullptr, PromptText(IDS_COMMAND_ERROR, {failure.command, failure.why}), PromptText(IDS_COMM_ERROR),
               MB_OK | MB_ICONWARNING);
}
