/*
 * Swaps the link's failure report for one that collects failures, restoring the previous report
 * when destroyed and passing on any failures not taken.
 */
#include "CommandFailureCapture.h"

CommandFailureCapture::CommandFailureCapture(GeneratorLink& link)
    : m_link(link)
{
    m_previous = m_link.SetFailureReport([this](const CommandFailure& failure) { m_held.push_back(failure); });
}

CommandFailureCapture::~CommandFailureCapture()
{
    m_link.SetFailureReport(m_previous);
    // Each held failure is replayed in order; with no previous report they are dropped.
    if (m_previous)
        for (const CommandFailure& failure : m_held)
            m_previous(failure);
}

std::optional<CommandFailure> CommandFailureCapture::Take()
{
    if (m_held.empty())
        return std::nullopt;
    const CommandFailure first = m_held.front();
    m_held.clear();
    return first;
}
