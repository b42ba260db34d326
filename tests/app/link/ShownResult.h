#pragma once
// A tool workflow's boxes shown as its tool window shows them (the result's
// box once it is back, a notice at once), so that the scripted prompter
// matches them by text id and caption.

#include "ToolResult.h"

inline void ShownBox(const ToolBox& box)
{
    MessageBox(nullptr, box.text, box.caption, box.flags);
}

// True when the workflow was done.
inline bool Shown(const ToolResult& result)
{
    if (result.box)
        ShownBox(*result.box);
    return result.Done();
}

inline ToolNotice ShownNotice()
{
    return [](QWidget*, const ToolBox& box) { ShownBox(box); };
}
