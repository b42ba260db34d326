#pragma once
// The boxes of the link's tool workflows (ToolResult.h), shown by the tool
// windows that run them: the window knows what the user is doing.

#include "ToolResult.h"

class QWidget;

void ShowToolBox(QWidget* parent, const ToolBox& box);
// The result's box, when it has one; true when the workflow was done.
bool ShowToolResult(QWidget* parent, const ToolResult& result);
// A notice that shows each box at once, over the run's progress dialog
// when one is open, else over parent.
ToolNotice ShowingNotice(QWidget* parent);
