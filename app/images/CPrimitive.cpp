/*
 * Base behaviour shared by image primitives. One Transfer routine per field type both stores and
 * loads, whichever way the archive runs. Handles are kept 1-based and drive selection, marking and
 * dragging on the canvas; a drag runs HandleDragBegins, then HandleDragSnaps and HandleDragTracks,
 * then HandleDragEnds. Around these sit grid and point snapping, a cached font fit for drawing
 * text, and clamping and saturating helpers for numbers read from command lines.
 */
#include "CPrimitive.h"

#include "Archive.h"
#include "CCanvas.h"
#include "CCommandReader.h"
#include "CGenerator.h"
#include "CKindValue.h"
#include "CNamedColour.h"
#include "CPrimitiveHandle.h"
#include "CProgressDlg.h"
#include "CanvasLinks.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

IMPLEMENT_SERIAL(CPrimitive, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// SnapToNearPoint takes a point within this distance on each axis separately, so the catch area is
// a 9 by 9 square around the key, not a circle.
constexpr int kNearPoint = 4;
// FitTextFont tries 24, 22, 20 and so on down to 4 pixels: eleven sizes, largest first.
constexpr int kLargestFontPixels = 24;
constexpr int kSmallestFontPixels = 4;
constexpr int kFontPixelStep = 2;
// Enough fitted fonts for every text of an editor; the whole cache goes when full.
constexpr qsizetype kMaxFittedFonts = 1024;

// Onto the nearest multiple of step, halves away from zero only for
// positive values: the remainder keeps the sign of the value.
int SnapToStep(int value, int step)
{
    // Traced with step 10: 15 has rest 5, which is at least 5, so it gives 20; 13 gives 10; -15
    // has rest -5 and gives -10; -18 has rest -8 and also gives -10, because a negative rest never
    // reaches step / 2.
    const int rest = value % step;
    return value - rest + (rest >= step / 2 ? step : 0);
}

} // namespace

CPrimitive::CPrimitive() = default;

CPrimitive::CPrimitive(CCanvas *canvas) : m_canvas(canvas) {}

// Takes only the lock flag and the three tree fields from other; canvas, handles, selection and
// the other members are not copied.
CPrimitive::CPrimitive(const CPrimitive &other)
    : CObject(other),
      m_locked(other.m_locked),
      m_treeItem(other.m_treeItem),
      m_parentItem(other.m_parentItem),
      m_insertAfter(other.m_insertAfter)
{
}

CPrimitive::~CPrimitive()
{
    m_handles.clear();
    ReleasePropertyDialog();
}

// Storing writes the value as a 32-bit integer; loading reads into a temporary first and then
// assigns it. The point, colour and kind overloads are built on this routine.
void CPrimitive::Transfer(CArchive &ar, std::int32_t &value)
{
    if (ar.IsStoring())
        ar << qint32(value);
    else {
        qint32 read = 0;
        ar >> read;
        value = read;
    }
}

void CPrimitive::Transfer(CArchive &ar, QString &text)
{
    if (ar.IsStoring())
        ar << text;
    else
        ar >> text;
}

// x always goes before y, so a store and a later load agree on the order. When storing, point is
// rebuilt from its own values and stays unchanged.
void CPrimitive::Transfer(CArchive &ar, QPoint &point)
{
    std::int32_t x = point.x();
    std::int32_t y = point.y();
    Transfer(ar, x);
    Transfer(ar, y);
    point = QPoint(x, y);
}

// The current value is read only to fill the variable; when loading it is overwritten by the
// archive and then handed back to the colour.
void CPrimitive::Transfer(CArchive &ar, CNamedColour &colour)
{
    std::int32_t number = colour.GetArchiveValue();
    Transfer(ar, number);
    if (ar.IsLoading())
        colour.SetArchiveValue(number);
}

void CPrimitive::Transfer(CArchive &ar, CKindValue &value)
{
    std::int32_t number = value.GetArchiveValue();
    Transfer(ar, number);
    if (ar.IsLoading())
        value.SetArchiveValue(number);
}

void CPrimitive::Serialize(CArchive &ar)
{
    // Only the lock flag is archived at this level.
    Transfer(ar, m_locked);
}

CPrimitive *CPrimitive::Clone() const { return nullptr; }
int CPrimitive::Type() const { return 3; }

// The third argument is ignored. Text that is empty after trimming reaches no generator and counts
// as success.
bool CPrimitive::SendToGenerator(CGenerator *generator, CProgressDlg *progress, int)
{
    const QString line = GetCommandText();
    if (line.trimmed().isEmpty())
        return true; // nothing to send
    if (progress)
        progress->SetStatus(IDC_STATUS2, line);
    // A line is never a query, whatever characters its text holds.
    generator->SendCommandLine(line);
    return generator->LastCommandSucceeded();
}

// The base text is a single space, which SendToGenerator trims to nothing, so a base primitive
// sends no line.
QString CPrimitive::GetCommandText() const { return QStringLiteral(" "); }
bool CPrimitive::HasColour() const { return false; }
bool CPrimitive::HasPattern() const { return false; }
bool CPrimitive::HasFont() const { return false; }
int CPrimitive::GetColour() const { return 0; }
int CPrimitive::GetPattern() const { return 0; }
int CPrimitive::GetFont() const { return 0; }
void CPrimitive::SetColour(int) {}
void CPrimitive::SetPattern(int) {}
void CPrimitive::SetFont(int) {}
QString CPrimitive::GetTypeName() const { return LoadString(IDS_TYPE_UNDEFINED); }
void CPrimitive::Draw(QPainter &, const QRect &) {}
void CPrimitive::Invalidate() {}
bool CPrimitive::BeginTrack(int) { return false; }
bool CPrimitive::Track(int, QPoint &, bool) { return false; }
void CPrimitive::EndTrack(int, bool) {}
bool CPrimitive::HitTest(const QPoint &) const { return false; }
// By default a primitive counts as inside any rectangle it is tested against.
bool CPrimitive::IntersectsRect(const QRect &) const { return true; }
void CPrimitive::GetBounds(QPoint &, QPoint &) const {}
void CPrimitive::Offset(int, int) {}
void CPrimitive::Scale(double, double) {}
bool CPrimitive::SnapPoint(QPoint &) { return false; }
bool CPrimitive::IsGroup() const { return false; }
void CPrimitive::ApplyProperties() {}
void CPrimitive::UpdateProperties() {}
CPropertiesDlg *CPrimitive::OpenProperties(QWidget *) { return nullptr; }
int CPrimitive::MemberCount() const { return 0; }
CPrimitive *CPrimitive::Member(int) const { return nullptr; }
void CPrimitive::AddMember(CPrimitive *, int, bool) {}
void CPrimitive::ReleaseMembers() {}
void CPrimitive::RecomputeBounds() {}
void CPrimitive::SetOwnsMembers(bool) {}

bool CPrimitive::InsertPrimitive()
{
    // Without a list pane nothing is inserted and the result is false.
    return m_listPane && m_listPane->InsertPrimitive(*this);
}

void CPrimitive::SetFromCommand(CCommandReader &) {}
QStringList CPrimitive::NamesInLine() const { return {}; }
QStringList CPrimitive::WordsInLine() const { return {}; }
QString CPrimitive::KindProblem() const { return {}; }

// The base copies nothing and only shows a prompt; AssignBase is the part that copies the shared
// fields.
void CPrimitive::VirtualAssign(const CPrimitive &)
{
    AfxMessageBox(PromptText(IDS_VIRTUAL_ASSIGN));
}

void CPrimitive::AssignBase(const CPrimitive &other)
{
    // The same four fields that the copy constructor takes.
    m_locked = other.m_locked;
    m_treeItem = other.m_treeItem;
    m_parentItem = other.m_parentItem;
    m_insertAfter = other.m_insertAfter;
}

void CPrimitive::AppendLinePrimitives(std::vector<const CPrimitive *> &lines) const
{
    // A single primitive adds itself once, in the order of the calls.
    lines.push_back(this);
}

// --- Selection, marks and status -------------------------------------------------------

void CPrimitive::Select()
{
    // With no canvas or no handles, nothing changes, not even the selected flag.
    if (!m_canvas || m_handles.empty())
        return;
    m_selected = true;
    for (const auto &handle : m_handles) {
        handle->SetSelected(true);
        handle->Show(*m_canvas);
        handle->Repaint();
    }
}

void CPrimitive::Deselect()
{
    if (!m_canvas)
        return;
    // The flag is cleared even when the handles are hidden.
    m_selected = false;
    if (!HandlesShown())
        return;
    for (const auto &handle : m_handles) {
        // A handle that is still marked stays visible and is only repainted to show that it is no
        // longer selected.
        handle->SetSelected(false);
        if (handle->IsMarked())
            handle->Repaint();
        else
            handle->Hide();
    }
}

void CPrimitive::SetMarked(bool on)
{
    if (!m_canvas)
        return;
    // Marking shows every handle and also counts the primitive as selected.
    m_marked = on ? 1 : 0;
    if (on) {
        for (const auto &handle : m_handles) {
            handle->SetMarked(true);
            handle->Show(*m_canvas);
            handle->Repaint();
        }
        m_selected = true;
        return;
    }
    for (const auto &handle : m_handles) {
        // The loop ends at the first hidden handle.
        if (!handle->IsShown())
            return;
        handle->SetMarked(false);
        // A handle that is also selected stays on screen; any other handle is hidden and clears
        // the selected flag.
        if (handle->IsSelected()) {
            handle->Repaint();
        } else {
            m_selected = false;
            handle->Hide();
        }
    }
}

void CPrimitive::RepaintHandles()
{
    if (!m_canvas || !HandlesShown())
        return;
    for (const auto &handle : m_handles)
        handle->Repaint();
}

void CPrimitive::DestroyHandles()
{
    // Without handles the primitive cannot stay selected.
    m_handles.clear();
    m_selected = false;
}

void CPrimitive::ClearTracking()
{
    for (const auto &handle : m_handles)
        handle->SetDragging(false);
    m_tracking = false;
}

CCanvas *CPrimitive::GetCanvas() const { return m_canvas; }
QStatusBar *CPrimitive::GetStatusBar() const { return m_statusBar; }

void CPrimitive::SetStatusBar(QStatusBar *statusBar)
{
    m_statusBar = statusBar;
}

void CPrimitive::ShowStatus()
{
    if (m_statusBar) {
        m_statusBar->showMessage(GetCommandText());
        m_statusBar->repaint();
    }
    UpdateProperties();
}

void CPrimitive::SetCanvas(CCanvas *canvas)
{
    m_canvas = canvas;
    // A null canvas drops every handle and the selection.
    if (!canvas) {
        DestroyHandles();
        return;
    }
    // Shown handles go with the primitive.
    for (const auto &handle : m_handles) {
        if (handle->IsShown())
            handle->Show(*canvas);
    }
}

// --- Handles -------------------------------------------------------------------------------

CPrimitiveHandle *CPrimitive::Handle(int index) const
{
    // Indices run from 1 to HandleCount(); any other index gives null, which MoveHandle turns into
    // no move and HandlePoint into a default point.
    return index >= 1 && index <= HandleCount() ? m_handles[size_t(index - 1)].get() : nullptr;
}

void CPrimitive::AddHandle(const QPoint &client, int cursor, bool system)
{
    // Each new handle is numbered after those already held, so numbers match positions as long as
    // handles are only appended.
    auto handle = std::make_unique<CPrimitiveHandle>(HandleCount() + 1, this, client.x(), client.y());
    handle->SetCursor(cursor, system);
    m_handles.push_back(std::move(handle));
}

void CPrimitive::MoveHandle(int index, const QPoint &client)
{
    if (CPrimitiveHandle *handle = Handle(index))
        handle->MoveTo(client);
}

QPoint CPrimitive::HandlePoint(int index) const
{
    const CPrimitiveHandle *handle = Handle(index);
    return handle ? handle->Point() : QPoint();
}

bool CPrimitive::HandlesShown() const
{
    // Only the first handle is checked; the handles are shown and hidden together.
    return !m_handles.empty() && m_handles.front()->IsShown();
}

QPoint CPrimitive::HandleImagePoint(int index) const
{
    return ToImage(HandlePoint(index));
}

QPoint CPrimitive::NewBoxStart(const CCanvas &canvas)
{
    // Example: LargestX 799 gives cx 400, so the new box runs from x 320 to 480 around the middle.
    const int cx = (canvas.LargestX() + 1) / 2;
    const int cy = (canvas.LargestY() + 1) / 2;
    return QPoint(RoundHalfUp(0.8 * cx), RoundHalfUp(0.8 * cy));
}

QPoint CPrimitive::NewBoxEnd(const CCanvas &canvas)
{
    const int cx = (canvas.LargestX() + 1) / 2;
    const int cy = (canvas.LargestY() + 1) / 2;
    return QPoint(RoundHalfUp(1.2 * cx), RoundHalfUp(1.2 * cy));
}

QPoint CPrimitive::TrackedPoint(const QPoint &place) const
{
    // While tracking, handle 1's image point replaces the given place.
    return m_tracking && !m_handles.empty() ? HandleImagePoint(1) : place;
}

bool CPrimitive::DropSnaps() const
{
    // The drop snaps if the last drag step snapped or if grid snap is on.
    return m_snapped || (m_canvas && m_canvas->GridSnap());
}

QPoint CPrimitive::DropPoint(int index)
{
    QPoint point = HandleImagePoint(index);
    // Snapped in image coordinates; point snapping is tried again only if the drag had snapped.
    if (DropSnaps())
        SnapTrackPoint(point, false, m_snapped);
    return point;
}

QPoint CPrimitive::ToClient(const QPoint &image) const
{
    return m_canvas ? m_canvas->ImageToClient(image) : image;
}

QPoint CPrimitive::ToImage(const QPoint &client) const
{
    return m_canvas ? m_canvas->ClientToImage(client) : client;
}

void CPrimitive::ImageBounds(const QRect &client, QPoint &topLeft, QPoint &bottomRight) const
{
    topLeft = ToImage(client.topLeft());
    bottomRight = ToImage(client.bottomRight());
}

void CPrimitive::KeepHandleStarts()
{
    // Must run before FollowHandle. Without it HandleStart falls back to the current points, and
    // FollowHandle then moves nothing.
    m_handleStarts.clear();
    for (const auto &handle : m_handles)
        m_handleStarts.push_back(handle->Point());
}

QPoint CPrimitive::HandleStart(int index) const
{
    return index >= 1 && index <= int(m_handleStarts.size()) ? m_handleStarts[size_t(index - 1)] : HandlePoint(index);
}

void CPrimitive::FollowHandle(int index)
{
    // Example: handle 2 moved from (10,10) to (15,12) gives way (5,2). Every other handle goes to
    // its kept start plus (5,2), so repeated calls during one drag do not add up.
    const QPoint way = HandlePoint(index) - HandleStart(index);
    for (int i = 1; i <= HandleCount(); ++i) {
        if (i != index)
            MoveHandle(i, HandleStart(i) + way);
    }
}

void CPrimitive::FollowStep(int index, int handles)
{
    if (!m_canvas)
        return;
    // None before the first move.
    const QPoint step = HandlePoint(index) - m_canvas->Anchor();
    // Only the first handles handles move, each from where it is now, so every call adds another
    // step.
    for (int i = 1; i <= handles; ++i) {
        if (i != index)
            MoveHandle(i, HandlePoint(i) + step);
    }
}

QPoint CPrimitive::DropWholePoint(int index)
{
    QPoint end = HandlePoint(index);
    // Here snapping works in client coordinates; the result is then turned into image coordinates
    // and clamped to the image.
    if (DropSnaps())
        SnapTrackPoint(end, true, m_snapped);
    QPoint image = ToImage(end);
    if (m_canvas)
        m_canvas->ClampToImage(image);
    return image;
}

// --- A handle's drag, driven by the canvas ---------------------------------------------------

bool CPrimitive::HandleDragBegins(int index)
{
    // The drag starts only if BeginTrack accepts the index.
    if (!m_canvas || !BeginTrack(index))
        return false;
    // Undo is held on the primitive's own list pane, or else on the canvas's.
    CanvasListLink *pane = m_listPane ? m_listPane : m_canvas->ListPane();
    if (pane)
        pane->HoldModifyUndo(*this);
    // Reset so that, until a snap happens, only grid snap decides the drop.
    m_snapped = false;
    return true;
}

bool CPrimitive::HandleDragSnaps(QPoint &client, bool toPoints)
{
    // Kept for the drop, which uses it through DropSnaps and DropPoint.
    m_snapped = SnapTrackPoint(client, true, toPoints);
    return m_snapped;
}

bool CPrimitive::HandleDragTracks(int index, QPoint &client, bool test)
{
    return Track(index, client, test);
}

void CPrimitive::HandleDragEnds(int index, bool moved)
{
    EndTrack(index, moved);
}

// --- Snapping ------------------------------------------------------------------------------

bool CPrimitive::SnapTrackPoint(QPoint &point, bool client, bool toPoints)
{
    if (!m_canvas)
        return false;
    // Point snapping comes first; the grid is used only when no point caught.
    if (toPoints && m_canvas->SnapToPoints(point, client))
        return true;
    // A step below 1 would divide by zero: no grid to snap to.
    const int stepX = m_canvas->GridStepX();
    const int stepY = m_canvas->GridStepY();
    if (!m_canvas->GridSnap() || stepX < 1 || stepY < 1)
        return false;
    // The grid lives in image coordinates, so a client point goes there and back. Example with
    // step 10: image (14,25) becomes (10,30).
    QPoint image = client ? m_canvas->ClientToImage(point) : point;
    image = QPoint(SnapToStep(image.x(), stepX), SnapToStep(image.y(), stepY));
    point = client ? m_canvas->ImageToClient(image) : image;
    return true;
}

bool CPrimitive::SnapToNearPoint(QPoint &point, const QPoint &key)
{
    // Computed in 64 bits so the difference of far-apart ints cannot overflow.
    if (std::abs(std::int64_t(point.x()) - key.x()) > kNearPoint || std::abs(std::int64_t(point.y()) - key.y()) > kNearPoint)
        return false;
    point = key;
    return true;
}

std::optional<QFont> CPrimitive::FitTextFont(const QString &text, int width, int height)
{
    // It runs at every paint of a text: one measurement per text and box.
    // Kept to the end of the process: fonts must not be destroyed after the GUI.
    static auto &g_fittedFonts = *new QHash<QString, std::optional<QFont>>;
    // The key joins box size and text, for example "120x16:ABC". A text that fits no size is
    // cached as empty too, so it is not measured again.
    const QString key = QStringLiteral("%1x%2:").arg(width).arg(height) + text;
    const auto known = g_fittedFonts.constFind(key);
    if (known != g_fittedFonts.constEnd())
        return *known;
    std::optional<QFont> found;
    for (int pixels = kLargestFontPixels; pixels >= kSmallestFontPixels; pixels -= kFontPixelStep) {
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::Monospace);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setWeight(QFont::Normal);
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        // The first and largest size whose advance and line height both fit the box wins.
        if (metrics.horizontalAdvance(text) <= width && metrics.height() <= height) {
            found = font;
            break;
        }
    }
    // The whole cache goes at once when full; it never evicts single entries.
    if (g_fittedFonts.size() >= kMaxFittedFonts)
        g_fittedFonts.clear();
    g_fittedFonts.insert(key, found);
    return found;
}

// --- Numbers -----------------------------------------------------------------------------

int CPrimitive::RoundHalfUp(double value)
{
    // Rounding comes from the canvas, so primitives and canvas agree on halves.
    return CCanvas::RoundHalfUp(value);
}

int CPrimitive::NextLineValue(CCommandReader &reader)
{
    int value = 0;
    reader.NextInt(value);
    // Read values are clamped to plus or minus kLineValueLimit.
    return std::clamp(value, -kLineValueLimit, kLineValueLimit);
}

QString CPrimitive::NextWord(CCommandReader &reader)
{
    QString word;
    reader.NextToken(word);
    return word;
}

int CPrimitive::NextLineSize(CCommandReader &reader)
{
    int value = 0;
    reader.NextInt(value);
    // For a size the lower bound is 2 - kLineValueLimit, not -kLineValueLimit.
    return std::clamp(value, 2 - kLineValueLimit, kLineValueLimit);
}

void CPrimitive::OffsetPoint(std::int32_t &x, std::int32_t &y, int dx, int dy)
{
    // The sum is formed in 64 bits and then saturated. Example: x one below the int maximum plus
    // dx 5 stays at the maximum instead of wrapping.
    x = Saturate(std::int64_t(x) + dx);
    y = Saturate(std::int64_t(y) + dy);
}

void CPrimitive::ScalePoint(std::int32_t &x, std::int32_t &y, double sx, double sy)
{
    x = RoundHalfUp(x * sx);
    y = RoundHalfUp(y * sy);
}

// Values outside the int range are pinned to its nearest end.
int CPrimitive::Saturate(std::int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}
