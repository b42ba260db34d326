/*
 * Sets up a generator's link and the hooks it calls back, keeps the one current generator, opens
 * the port through GeneratorConnectFlow and derives feature flags from the firmware version read
 * on connect. It also forwards card queries to the port and tells attached knob-list links when
 * the source list changes.
 */
#include "CGenerator.h"

#include "GeneratorConnectFlow.h"

#include "KnobListLink.h"
#include "PortBackend.h"

#include <morvane.h>

static_assert(CGenerator::kMaxCommandLength == MORVANE_MAX_COMMAND - 1);

namespace {

// The writable side of g_pCurrentGenerator.
CGenerator*& Current()
{
    static CGenerator* g_currentGenerator = nullptr;
    return g_currentGenerator;
}

} // namespace

// A read-only reference to the static pointer, so every reader sees the generator MakeCurrent last
// set.
CGenerator* const& g_pCurrentGenerator = Current();

void CGenerator::MakeCurrent(CGenerator* generator)
{
    Current() = generator;
}

CGenerator::CGenerator(QWidget* owner)
    : m_owner(owner)
{
    m_link.SetLinkChangedHook([this](bool lost) {
        // Link changes during a reconnect are not passed to listeners.
        if (!m_reconnecting)
            NotifyLinkListeners(lost);
    });
    m_link.SetReconnectOffer([this] { return OfferReconnect(); });
    m_link.SetFailureReport(&CGenerator::ShowCommandFailure);
}

CGenerator::CGenerator(QWidget* owner, PortId port)
    : CGenerator(owner)
{
    m_link.SetPort(port);
}

CGenerator::~CGenerator()
{
    // Listeners go first so closing the link tells none of them; the knob lists are emptied before
    // each is detached, and the current pointer is cleared only if it names this generator.
    m_linkListeners.clear();
    m_link.EnableCommandLog(false);
    m_link.Close();
    const QList<KnobListLink*> links = m_knobLists;
    m_knobLists.clear();
    for (KnobListLink* link : links)
        link->DetachSource();
    m_link.SetLinkLost(false);
    if (Current() == this)
        Current() = nullptr;
}

// --- Connection ------------------------------------------------------------

bool CGenerator::OpenPort(const ConnectSteps& steps)
{
    GeneratorConnectFlow flow(*this, m_link, m_owner);
    m_openFailureTold = false;
    const bool opened = flow.OpenPort([&](CProgressDlg& progress, PromptText& failure) {
        // The firmware version is queried before any caller steps run; null steps count as
        // success.
        SetFirmwareVersion(QueryVerf());
        return !steps || steps(progress, failure);
    });
    if (!opened) {
        m_openFailureTold = flow.FailureTold();
        m_openTriedType = flow.TriedType();
    }
    return opened;
}

BaudChange CGenerator::ChangeBaudRate(int rate)
{
    return GeneratorConnectFlow(*this, m_link, m_owner).ChangeBaudRate(rate);
}

void CGenerator::SetFirmwareVersion(double version)
{
    m_firmwareVersion = version;
    // For example 7.011 turns on extended lists but not fonts or pixel maps, which need more than
    // 7.02.
    m_extendedLists = version >= 7.011;
    m_fontsSupported = version > 7.02;
    m_pixelMapsSupported = version > 7.02;
    if (GetPortType() == PortType::Isa)
        BuildMemoryMap();
}

int CGenerator::CountPciCards()
{
    return Port().CountPciCards();
}

int CGenerator::ForceInit(const PortAddress& card)
{
    return Port().ForceInit(uint32_t(card.Kind()), card.Number());
}

double CGenerator::LibraryVersion()
{
    return Port().LibraryVersion();
}

double CGenerator::QueryVerf()
{
    return SendQueryDouble(QStringLiteral("VERF?"));
}

void CGenerator::SendCommandText(const QString& line)
{
    m_link.SendTypedLine(line);
}

void CGenerator::SendCommandLine(const QString& line)
{
    SendCommand(line, false);
}

// --- Knob-list links -------------------------------------------------------------

void CGenerator::AttachKnobList(KnobListLink* list)
{
    m_knobLists.append(list);
}

void CGenerator::DetachKnobList(KnobListLink* list)
{
    m_knobLists.removeAll(list);
}

void CGenerator::NotifyKnobLists()
{
    // A knob list may detach (or be deleted) while it is told; walk a copy
    // and skip what has gone since.
    const QList<KnobListLink*> links = m_knobLists;
    for (KnobListLink* link : links) {
        // A link removed from the live list by an earlier call in this walk is skipped.
        if (m_knobLists.contains(link))
            link->OnSourceListChanged();
    }
}
