#pragma once
// The last box a scripted prompter answered, drawn as the program shows
// one and saved for a person to look at ($ZOT_SCREENSHOT_DIR): the
// scripted prompter never puts a box on the screen.

#include "ScriptedPrompter.h"
#include "TestSupport.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <vector>

inline void SaveLastBoxScreenshot(const ScriptedPrompter &prompter, QMessageBox::Icon icon, const QString &name)
{
    const std::vector<PromptRecord> boxes = prompter.Messages();
    ASSERT_FALSE(boxes.empty());
    QMessageBox shown(icon, boxes.back().caption, boxes.back().text, QMessageBox::Ok);
    shown.show();
    SaveScreenshot(shown, name);
}
