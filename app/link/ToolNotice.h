#pragma once
// A box a tool's workflow in the link has for the user in the middle of its
// run, handed to the window that runs it to show at that moment; over is
// the run's progress dialog (null: none is open). See ToolResult.h.

#include <functional>

class QWidget;
struct ToolBox;

using ToolNotice = std::function<void(QWidget* over, const ToolBox& box)>;
