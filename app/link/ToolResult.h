#pragma once
// How a tool's workflow in the link ended (a firmware download, a memory
// file over the ISA host port, a PCI memory test): what it did and the box
// that names a failure. The link does not know what the user is doing, so
// it shows nothing; the tool window that ran the workflow shows the box.

#include "Prompts.h"
#include "ToolNotice.h"

#include <optional>
#include <utility>

// A message box as a workflow words it.
struct ToolBox {
    PromptText text;
    PromptText caption; // empty: a box without a caption
    unsigned flags = MB_OK | MB_ICONWARNING;
};

struct ToolResult {
    enum class Outcome { Done, Failed, Cancelled };

    Outcome outcome = Outcome::Done;
    // What the window shows for the outcome; none when there is nothing to
    // say, or a notice during the run has said it.
    std::optional<ToolBox> box;

    bool Done() const { return outcome == Outcome::Done; }
    static ToolResult Failed(ToolBox box) { return {Outcome::Failed, std::move(box)}; }
    static ToolResult Cancelled() { return {Outcome::Cancelled, std::nullopt}; }
};
