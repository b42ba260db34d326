/*
 * Shows a tool box or result through MessageBox. The callback from ShowingNotice holds the parent
 * as a QPointer, so a destroyed parent becomes null instead of a dangling pointer.
 */
#include "ToolResultBoxes.h"

#include <QPointer>
#include <QWidget>

void ShowToolBox(QWidget* parent, const ToolBox& box)
{
    MessageBox(parent, box.text, box.caption, box.flags);
}

bool ShowToolResult(QWidget* parent, const ToolResult& result)
{
    if (result.box)
        ShowToolBox(parent, *result.box);
    return result.Done();
}

ToolNotice ShowingNotice(QWidget* parent)
{
    return [window = QPointer<QWidget>(parent)](QWidget* over, const ToolBox& box) {
        ShowToolBox(over ? over : window.data(), box);
    };
}
