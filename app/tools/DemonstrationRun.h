#pragma once
// One run of a Diagnostics method: the library its routine calls (the
// direct calls prepared), the drawing state of the window that runs it, for
// the colours and sizes the routine reads, and that window's Stop, which an
// animated routine polls once per step. The window makes one for each
// routine it runs and hands it down; two windows' runs share nothing.

#include "morvane_types.h"

#include <cstdint>
#include <initializer_list>

class RoutineStop;
class ToolLibrary;

class DemonstrationRun
{
public:
    // stop: null for a routine that ends by itself.
    DemonstrationRun(ToolLibrary& lib, const RemoteCallContext& context, const RoutineStop* stop = nullptr);

    ToolLibrary& Library() const { return m_lib; }
    const RemoteCallContext& Context() const { return m_context; }

    // A context word by name (RCC_WHITE, ...): a colour as the library takes
    // it, or a size.
    uint32_t Word(RemoteCallWord word) const { return m_context.words[word]; }
    int32_t Int(RemoteCallWord word) const { return static_cast<int32_t>(Word(word)); }
    // A double the library keeps in two words, low half first.
    double Double(RemoteCallWord word) const;
    // Whether the colour table holds every one of the colours: the cards
    // leave a missing one's word 0.
    bool Holds(std::initializer_list<RemoteCallWord> colours) const;

    // Polled by animated routines once per step (port thread): true until
    // Stop is pressed or a call of the run has failed.
    bool KeepRunning() const;

private:
    ToolLibrary& m_lib;
    const RemoteCallContext& m_context;
    const RoutineStop* m_stop;
};
