// A window: it knows what the user is doing. The scan reports nothing here.

void CSelectPortDlg::OnOK()
{
    if (!InRange())
        MessageBox(this, PromptText(IDS_PORT_NUMBER_RANGE), PromptText(), MB_OK);
}
