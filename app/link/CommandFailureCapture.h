#pragma once
// The failed commands of a generator that the user is to hear of, held back
// for as long as this lives: a workflow whose one box tells its outcome
// names the first failure in it (Take). What is not taken goes to the
// link's own report when this goes, as it would have without it.

#include "GeneratorLink.h"

#include <optional>
#include <vector>

class CommandFailureCapture
{
public:
    explicit CommandFailureCapture(GeneratorLink& link);
    ~CommandFailureCapture();
    CommandFailureCapture(const CommandFailureCapture&) = delete;
    CommandFailureCapture& operator=(const CommandFailureCapture&) = delete;

    // The first failure held back, now the caller's to tell; those after it
    // are dropped. Empty: none failed.
    std::optional<CommandFailure> Take();

private:
    GeneratorLink& m_link;
    GeneratorLink::FailureReport m_previous;
    std::vector<CommandFailure> m_held;
};
