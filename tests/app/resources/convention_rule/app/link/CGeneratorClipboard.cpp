// A second variable under a listed g_ name: the list names one, so both
// places are reported. Each line that breaks a rule ends in a comment
// saying which.

std::vector<Step> &LinkClipboard()
{
    static std::vector<Step> g_clipboard; // breaks: global
    return g_clipboard;
}
