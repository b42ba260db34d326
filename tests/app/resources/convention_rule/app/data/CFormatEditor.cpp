// A window of the data layer. The scan reports nothing here.

void CFormatEditor::OnCheck()
{
    if (!m_generator)
        MessageBox(this, PromptText(IDS_SELECT_GENERATOR_FIRST), PromptText(), MB_OK);
}
