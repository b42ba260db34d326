/*
 * A modeless properties dialog whose controls are laid out, in dialog units, from a table of
 * templates keyed by dialog id; an unknown id gets only a label that SetCase fills. The primitive
 * reads and writes values through typed getters and setters on control ids, and each getter clears
 * the modified state of what it read. Apply calls the primitive's ApplyProperties only while a
 * line edit is modified or a combo was changed by the user. Return, combo changes, closing,
 * Escape, deactivation while unpinned and the primitive's destruction all end in Apply or
 * DestroyWindow. DestroyWindow applies pending edits, detaches from the primitive, hides the
 * dialog and posts it to the editor for deletion.
 */
#include "CPropertiesDlg.h"

#include "CKindValue.h"
#include "CPrimitive.h"
#include "CStateButton.h"
#include "CValueEdit.h"
#include "DialogControls.h"
#include "ListPaneEditorLink.h"
#include "InsertFilter.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// A global: the property dialogs share one pinned flag for the program's run.
bool g_pinned = true;

// None makes no control; Int and Real make a CValueEdit, Text a filtered line edit, Combo a combo
// box.
enum class FieldKind { None, Int, Real, Text, Combo };

// The minimum and maximum are range-checked only for Int fields; Real fields carry them with range
// checking off.
struct Field {
    int id = 0;
    FieldKind kind = FieldKind::None;
    int minimum = 0;
    int maximum = 0;
};

// The bounds of a signed 16-bit value, used for every coordinate field.
constexpr int kCoordMin = -32768;
constexpr int kCoordMax = 32767;
constexpr Field kNoField{};
// A coordinate field, used for both the X and Y columns.
constexpr Field X(int id) { return {id, FieldKind::Int, kCoordMin, kCoordMax}; }
// A count with its own lower bound and the coordinate maximum as its upper bound.
constexpr Field Count(int id, int minimum) { return {id, FieldKind::Int, minimum, kCoordMax}; }

// One line of a template: its label and one or two fields (X and Y).
struct Row {
    unsigned label; // text id; 0 ends the rows
    // Placed at kFirstX; second is placed at kSecondX and may be kNoField.
    Field first;
    Field second;
};

struct Template {
    int id;
    unsigned caption; // text id
    // Unused slots are padded with kEnd, and Build stops at the first zero label; the character
    // box fills all five slots and ends at the array's end.
    std::array<Row, 5> rows;
    bool pointColumns; // the rows are points: an "X" and a "Y" column
};

constexpr Row kEnd{0, kNoField, kNoField};

// GetPoint and SetPoint reach point n by adding n to IDC_PROPERTY_X1 and IDC_PROPERTY_Y1, so the
// triangle and line ids must run in sequence. The grill and grid rows reuse the X1 and Y1 ids, so
// GetPosition reads their two counts.
const std::array<Template, 9> kTemplates{{
    {IDD_TRIANGLE_PROPERTIES, IDS_TRIANGLE_PROPERTIES,
     {{{IDS_PROPERTY_POINT_1, X(IDC_PROPERTY_X1), X(IDC_PROPERTY_Y1)},
       {IDS_PROPERTY_POINT_2, X(IDC_PROPERTY_X2), X(IDC_PROPERTY_Y2)},
       {IDS_PROPERTY_POINT_3, X(IDC_PROPERTY_X3), X(IDC_PROPERTY_Y3)}, kEnd, kEnd}},
     true},
    {IDD_DOT_PROPERTIES, IDS_DOT_PROPERTIES,
     {{{IDS_PROPERTY_X, X(IDC_PROPERTY_X1), kNoField}, {IDS_PROPERTY_Y, X(IDC_PROPERTY_Y1), kNoField}, kEnd, kEnd, kEnd}}, false},
    {IDD_LINE_PROPERTIES, IDS_LINE_PROPERTIES,
     {{{IDS_PROPERTY_POINT_1, X(IDC_PROPERTY_X1), X(IDC_PROPERTY_Y1)},
       {IDS_PROPERTY_POINT_2, X(IDC_PROPERTY_X2), X(IDC_PROPERTY_Y2)}, kEnd, kEnd, kEnd}},
     true},
    {IDD_RECTANGLE_PROPERTIES, IDS_RECTANGLE_PROPERTIES,
     {{{IDS_PROPERTY_X, X(IDC_PROPERTY_X1), kNoField},
       {IDS_PROPERTY_Y, X(IDC_PROPERTY_Y1), kNoField},
       {IDS_PROPERTY_WIDTH, Count(IDC_PROPERTY_WIDTH, 1), kNoField},
       {IDS_PROPERTY_HEIGHT, Count(IDC_PROPERTY_HEIGHT, 1), kNoField}, kEnd}},
     false},
    {IDD_GRILL_PROPERTIES, IDS_GRILL_PROPERTIES,
     {{{IDS_PROPERTY_BAR_THICKNESS, Count(IDC_PROPERTY_X1, 1), kNoField},
       {IDS_PROPERTY_BAR_SPACE, Count(IDC_PROPERTY_Y1, 0), kNoField}, kEnd, kEnd, kEnd}},
     false},
    {IDD_GRID_PROPERTIES, IDS_GRID_PROPERTIES,
     {{{IDS_PROPERTY_HORZ_BOXES, Count(IDC_PROPERTY_X1, 1), kNoField},
       {IDS_PROPERTY_VERT_BOXES, Count(IDC_PROPERTY_Y1, 1), kNoField}, kEnd, kEnd, kEnd}},
     false},
    {IDD_TEXT_PROPERTIES, IDS_TEXT_PROPERTIES,
     {{{IDS_PROPERTY_X, X(IDC_PROPERTY_X1), kNoField},
       {IDS_PROPERTY_Y, X(IDC_PROPERTY_Y1), kNoField},
       {IDS_PROPERTY_TEXT, {IDC_PROPERTY_TEXT, FieldKind::Text, 0, 0}, kNoField}, kEnd, kEnd}},
     false},
    {IDD_CHARACTER_BOX_PROPERTIES, IDS_CHARACTER_BOX_PROPERTIES,
     {{{IDS_PROPERTY_X, X(IDC_PROPERTY_X1), kNoField},
       {IDS_PROPERTY_Y, X(IDC_PROPERTY_Y1), kNoField},
       {IDS_PROPERTY_WIDTH, Count(IDC_PROPERTY_WIDTH, 1), kNoField},
       {IDS_PROPERTY_HEIGHT, Count(IDC_PROPERTY_HEIGHT, 1), kNoField},
       {IDS_PROPERTY_CHARACTER_CODE, {IDC_PROPERTY_CODE, FieldKind::Int, 0, 255}, kNoField}}},
     false},
    {IDD_INFO_BOX_PROPERTIES, IDS_INFO_BOX_PROPERTIES,
     {{{IDS_PROPERTY_X, {IDC_PROPERTY_X1, FieldKind::Real, 0, 0}, kNoField},
       {IDS_PROPERTY_Y, {IDC_PROPERTY_Y1, FieldKind::Real, 0, 0}, kNoField},
       {IDS_PROPERTY_INFO, {IDC_PROPERTY_INFO, FieldKind::Combo, 0, 0}, kNoField},
       {IDS_PROPERTY_STYLE, {IDC_PROPERTY_STYLE, FieldKind::Combo, 0, 0}, kNoField}, kEnd}},
     false},
}};

// A linear search over the nine templates; returns null for an id none of them has.
const Template *FindTemplate(int id)
{
    const auto it = std::find_if(kTemplates.begin(), kTemplates.end(), [id](const Template &t) { return t.id == id; });
    return it == kTemplates.end() ? nullptr : &*it;
}

// The text field: what a command line cannot hold between quotes is
// refused, typed or pasted, and so is a 33rd character.
class PropertyTextFilter final : public InsertFilter {
public:
    explicit PropertyTextFilter(QLineEdit *edit) : InsertFilter(edit) {}

protected:
    bool AcceptsChar(QChar c) const override
    {
        // A character passes only if it is at least a space, is not DEL, a double quote, a
        // semicolon or '>', and is printable.
        return c.unicode() >= 0x20 && c.unicode() != 0x7F && c != u'"' && c != u';' && c != u'>' && c.isPrint();
    }
    int MaxLength() const override { return CPropertiesDlg::kMaxText; }
};

// Dialog units of the templates.
constexpr int kLabelX = 7;
constexpr int kLabelWidth = 80;
constexpr int kFirstX = 90;
// The second column, for the Y of point rows.
constexpr int kSecondX = 140;
constexpr int kEditWidth = 45;
// Text and combo widths are measured from kFirstX: at kFirstX the field is 130 units wide, and a
// field starting further right is narrower by the difference.
constexpr int kWideEdit = 130;
constexpr int kRowTop = 7;
constexpr int kRowStep = 16;
constexpr int kEditHeight = 12;
constexpr int kDialogWidth = 235;
constexpr int kButtonX = 215;
constexpr int kButtonSize = 14;

} // namespace

// Modeless, so the editor stays usable; all controls exist once the constructor returns.
CPropertiesDlg::CPropertiesDlg(QWidget *editor, CPrimitive *primitive, int templateId)
    : QDialog(editor), m_editor(editor), m_primitive(primitive), m_templateId(templateId)
{
    setModal(false);
    Build();
}

// The primitive's back-pointer is cleared only while it still names this dialog, so a newer dialog
// for the same primitive stays attached.
CPropertiesDlg::~CPropertiesDlg()
{
    if (m_primitive && m_primitive->GetPropertyDialog() == this)
        m_primitive->SetPropertyDialog(nullptr);
}

bool CPropertiesDlg::IsPinned() { return g_pinned; }
void CPropertiesDlg::SetPinned(bool pinned) { g_pinned = pinned; }

void CPropertiesDlg::Build()
{
    const Template *shape = FindTemplate(m_templateId);
    setWindowTitle(LoadString(shape ? shape->caption : unsigned(IDS_PROPERTIES)));
    int y = kRowTop;
    if (!shape) {
        // Spans from kLabelX to kLabelX short of the buttons: 215 - 14 = 201 units wide.
        m_case = AddControl<QLabel>(this, IDC_PROPERTY_CASE, kLabelX, y, kButtonX - 2 * kLabelX, kEditHeight);
        y += kRowStep;
    } else {
        if (shape->pointColumns) {
            AddControl<QLabel>(this, kNoControlId, kFirstX, y, kEditWidth, kEditHeight, LoadString(IDS_PROPERTY_X));
            AddControl<QLabel>(this, kNoControlId, kSecondX, y, kEditWidth, kEditHeight, LoadString(IDS_PROPERTY_Y));
            // The X/Y header row takes 12 units instead of 16, so the points sit close under it.
            y += kRowStep - 4;
        }
        for (const Row &row : shape->rows) {
            if (row.label == 0)
                break;
            AddControl<QLabel>(this, kNoControlId, kLabelX, y, kLabelWidth, kEditHeight, LoadString(row.label));
            for (const Field *field : {&row.first, &row.second}) {
                // The column comes from which slot the field is in, not from its id.
                const int x = field == &row.first ? kFirstX : kSecondX;
                switch (field->kind) {
                case FieldKind::None:
                    break;
                case FieldKind::Int:
                case FieldKind::Real: {
                    auto *edit = AddControl<CValueEdit>(this, field->id, x, y, kEditWidth, kEditHeight);
                    // Int edits accept whole numbers only and are checked against the field's
                    // range; Real edits accept up to four decimals with no range check.
                    edit->m_integerOnly = field->kind == FieldKind::Int;
                    edit->m_rangeCheck = field->kind == FieldKind::Int;
                    edit->m_minimum = field->minimum;
                    edit->m_maximum = field->maximum;
                    edit->m_decimals = 4;
                    break;
                }
                case FieldKind::Text:
                    // The width is reduced by how far right the field starts, so its right edge is
                    // always at 90 + 130 = 220 units.
                    m_text = AddControl<QLineEdit>(this, field->id, x, y, kWideEdit - (x - kFirstX), kEditHeight);
                    m_textFilter = new PropertyTextFilter(m_text);
                    m_text->setValidator(m_textFilter);
                    break;
                case FieldKind::Combo: {
                    auto *combo = AddControl<QComboBox>(this, field->id, x, y, kWideEdit - (x - kFirstX), kEditHeight + 2);
                    (field->id == IDC_PROPERTY_INFO ? m_info : m_style) = combo;
                    break;
                }
                }
            }
            y += kRowStep;
        }
    }
    // Only the info box template makes the info combo, and it also has the style combo. Both lists
    // are filled before the signals are connected, so the first addItem, which moves the index
    // from -1 to 0, does not call Apply.
    if (m_info) {
        const CInfoBoxContents contents;
        for (int i = 0; i < contents.GetCount(); ++i)
            m_info->addItem(contents.GetText(i));
        const CTextBoxBorder border;
        for (int i = 0; i < border.GetCount(); ++i)
            m_style->addItem(border.GetText(i));
        // The box's caption stands over it: the box itself shows the contents' items.
        AddControl<QLabel>(this, kNoControlId, kLabelX, y, kLabelWidth, kEditHeight, LoadString(IDS_PROPERTY_DESCRIPTION));
        y += kEditHeight;
        // Three edit rows tall, word-wrapped, so a long list of lines fits.
        m_description = AddControl<QLabel>(this, IDC_PROPERTY_DESCRIPTION, kLabelX, y, kButtonX - 2 * kLabelX, 3 * kEditHeight);
        m_description->setWordWrap(true);
        m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetStaticColours(m_description, Qt::black, QColor(255, 255, 128));
        y += 3 * kEditHeight + 4;
        connect(m_info, &QComboBox::currentIndexChanged, this, [this] { OnComboChanged(true); });
        connect(m_style, &QComboBox::currentIndexChanged, this, [this] { OnComboChanged(false); });
        // Shows the description for the first entry before SetInfo chooses another.
        RefreshDescription();
    }
    m_pin = AddControl<CStateButton>(this, IDC_PROPERTY_PIN, kButtonX, kRowTop, kButtonSize, kButtonSize);
    m_pin->setToolTip(LoadString(IDS_PIN_TIP));
    m_pin->LoadBitmaps(IDB_PIN_OUT, IDB_PIN_IN, IDB_PIN_OUT, IDB_PIN_IN, IDB_PIN_OUT);
    // The pin shows the shared flag: state 1 is pushed in, 0 is out.
    m_pin->SetState(g_pinned ? 1 : 0);
    connect(m_pin, &QPushButton::clicked, this, [this] { OnPin(); });
    auto *help = AddControl<QPushButton>(this, IDC_PROPERTY_HELP, kButtonX, kRowTop + kButtonSize + 2, kButtonSize, kButtonSize,
                                         QStringLiteral("?"));
    help->setToolTip(LoadString(IDS_PROPERTY_HELP_TIP));
    help->setAutoDefault(false);
    // Neither small button may become the default, so Return always reaches the hidden enter
    // button.
    m_pin->setAutoDefault(false);
    // Out of sight but shown, so that Return in any field applies.
    auto *enter = new QPushButton(LoadString(IDS_PROPERTY_ENTER), this);
    SetControlId(enter, IDC_PROPERTY_ENTER);
    enter->setDefault(true);
    // At 999,999 the button lies outside the small dialog, out of sight but still shown, so it
    // stays the default.
    enter->setGeometry(999, 999, 30, 30);
    connect(enter, &QPushButton::clicked, this, [this] { Apply(); });
    // The height is at least what the two stacked buttons need, 7 + 28 + 6 = 41. Example: the dot
    // template ends at y = 7 + 2 × 16 = 39, so the height is max(39, 41) + 4 = 45.
    SetDialogSize(this, kDialogWidth, std::max(y, kRowTop + 2 * kButtonSize + 6) + 4);
}

// Null when no control has the id or the control is not a CValueEdit.
CValueEdit *CPropertiesDlg::Edit(int id) const
{
    // The edit has no meta-object of its own: find the line edit, then check.
    return dynamic_cast<CValueEdit *>(findChild<QLineEdit *>(ControlName(id)));
}

// A missing edit reads as 0. Clearing the modified flag keeps Apply from firing again for a value
// the primitive has already taken.
int CPropertiesDlg::ReadInt(int id)
{
    CValueEdit *edit = Edit(id);
    if (!edit)
        return 0;
    const int value = edit->GetInt();
    edit->setModified(false);
    return value;
}

void CPropertiesDlg::WriteInt(int id, int value)
{
    if (CValueEdit *edit = Edit(id))
        edit->SetInt(value);
}

QPoint CPropertiesDlg::GetPosition()
{
    const int x = ReadInt(IDC_PROPERTY_X1);
    return {x, ReadInt(IDC_PROPERTY_Y1)};
}

void CPropertiesDlg::SetPosition(const QPoint &point)
{
    WriteInt(IDC_PROPERTY_X1, point.x());
    WriteInt(IDC_PROPERTY_Y1, point.y());
}

QSize CPropertiesDlg::GetSize()
{
    const int width = ReadInt(IDC_PROPERTY_WIDTH);
    return {width, ReadInt(IDC_PROPERTY_HEIGHT)};
}

void CPropertiesDlg::SetSize(const QSize &size)
{
    WriteInt(IDC_PROPERTY_WIDTH, size.width());
    WriteInt(IDC_PROPERTY_HEIGHT, size.height());
}

int CPropertiesDlg::GetCharacterCode() { return ReadInt(IDC_PROPERTY_CODE); }
void CPropertiesDlg::SetCharacterCode(int code) { WriteInt(IDC_PROPERTY_CODE, code); }

// Point index 0 uses the X1/Y1 ids, 1 uses X1 + 1 and Y1 + 1, and so on.
QPoint CPropertiesDlg::GetPoint(int index)
{
    const int x = ReadInt(IDC_PROPERTY_X1 + index);
    return {x, ReadInt(IDC_PROPERTY_Y1 + index)};
}

void CPropertiesDlg::SetPoint(int index, const QPoint &point)
{
    WriteInt(IDC_PROPERTY_X1 + index, point.x());
    WriteInt(IDC_PROPERTY_Y1 + index, point.y());
}

// Empty when the template has no text field; reading clears the modified flag just as ReadInt
// does.
QString CPropertiesDlg::GetText()
{
    if (!m_text)
        return {};
    m_text->setModified(false);
    return m_text->text();
}

void CPropertiesDlg::SetText(const QString &text)
{
    if (!m_text)
        return;
    // The program's own text is shown as it is; only the user's input is judged.
    m_textFilter->SetBaseline(text);
    m_text->setText(text);
}

// A missing edit yields 0.0. Both values are read before the flags are cleared.
void CPropertiesDlg::GetRatios(double &x, double &y)
{
    CValueEdit *ex = Edit(IDC_PROPERTY_X1);
    CValueEdit *ey = Edit(IDC_PROPERTY_Y1);
    x = ex ? ex->GetReal() : 0.0;
    y = ey ? ey->GetReal() : 0.0;
    if (ex)
        ex->setModified(false);
    if (ey)
        ey->setModified(false);
}

void CPropertiesDlg::SetRatios(double x, double y)
{
    if (CValueEdit *ex = Edit(IDC_PROPERTY_X1))
        ex->SetReal(x);
    if (CValueEdit *ey = Edit(IDC_PROPERTY_Y1))
        ey->SetReal(y);
}

int CPropertiesDlg::GetInfo()
{
    // Reading the combos counts as taking their change, so Apply stays quiet until the next user
    // change.
    m_comboChanged = false;
    return m_info ? m_info->currentIndex() : 0;
}

int CPropertiesDlg::GetStyle()
{
    m_comboChanged = false;
    return m_style ? m_style->currentIndex() : 0;
}

// m_settingCombos makes OnComboChanged ignore the program's own change, so nothing is applied. The
// description is therefore refreshed here.
void CPropertiesDlg::SetInfo(int index)
{
    if (!m_info)
        return;
    m_settingCombos = true;
    m_info->setCurrentIndex(index);
    m_settingCombos = false;
    m_comboChanged = false;
    RefreshDescription();
}

void CPropertiesDlg::SetStyle(int index)
{
    if (!m_style)
        return;
    m_settingCombos = true;
    m_style->setCurrentIndex(index);
    m_settingCombos = false;
    m_comboChanged = false;
    RefreshDescription();
}

void CPropertiesDlg::SetCase(int which)
{
    // Indexes 0 to 3 choose these texts; any other index, or a dialog with no case label, leaves
    // the label unchanged.
    static constexpr std::array<unsigned, 4> kCaseTexts{IDS_NO_SELECTION, IDS_MULTIPLE_SELECTIONS, IDS_FROZEN_IN_GROUP,
                                                        IDS_NO_PROPERTIES};
    if (m_case && which >= 0 && which < int(kCaseTexts.size()))
        m_case->setText(LoadString(kCaseTexts[size_t(which)]));
}

// Joins the texts of the current info entry's lines with ", ". Example: two line ids give "first,
// second".
void CPropertiesDlg::RefreshDescription()
{
    if (!m_description || !m_info)
        return;
    CInfoBoxContents contents;
    contents.SetIndex(m_info->currentIndex());
    std::array<unsigned, CInfoBoxContents::kMaxLines> ids{};
    const int count = contents.GetLineIds(ids);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << LoadString(ids[size_t(i)]);
    m_description->setText(lines.join(QStringLiteral(", ")));
}

// A user change to either combo is applied at once, without Return. Only the info combo changes
// the description.
void CPropertiesDlg::OnComboChanged(bool info)
{
    if (m_settingCombos)
        return;
    m_comboChanged = true;
    if (info)
        RefreshDescription();
    Apply();
}

bool CPropertiesDlg::IsModified() const
{
    // Every line edit child counts, including the text field and each CValueEdit.
    const auto edits = findChildren<QLineEdit *>();
    return m_comboChanged || std::any_of(edits.begin(), edits.end(), [](const QLineEdit *e) { return e->isModified(); });
}

void CPropertiesDlg::Apply()
{
    // Nothing is applied once the dialog is being destroyed, when it has no primitive, or when
    // nothing changed.
    if (m_primitive && !m_destroyed && IsModified())
        m_primitive->ApplyProperties();
}

void CPropertiesDlg::OnPin()
{
    // The flag is shared, so toggling it on one dialog changes whether every properties dialog
    // closes on deactivation.
    g_pinned = !g_pinned;
    m_pin->SetState(g_pinned ? 1 : 0);
}

// Runs at most once. Pending edits are applied before the primitive is detached. Once detached,
// Apply and the destructor leave the primitive alone. WM_PROPERTIES_CLOSED carries 1 when the
// primitive is gone; if it cannot be posted, the dialog deletes itself later.
void CPropertiesDlg::DestroyWindow()
{
    if (m_destroyed)
        return;
    Apply();
    m_destroyed = true;
    if (m_primitive && m_primitive->GetPropertyDialog() == this)
        m_primitive->SetPropertyDialog(nullptr);
    m_primitive = nullptr;
    hide();
    if (!PostMessage(m_editor, WM_PROPERTIES_CLOSED, m_primitiveGone ? 1 : 0, ToLParam(this)))
        deleteLater(); // no editor to delete it
}

void CPropertiesDlg::PrimitiveGone()
{
    // The primitive is in its destructor: nothing of it may be called now.
    m_primitive = nullptr;
    // Because m_primitive is already null, the Apply inside DestroyWindow does nothing, so
    // unapplied edits are dropped.
    m_primitiveGone = true;
    m_closing = true;
    DestroyWindow();
}

// Only WM_PROPERTIES_SHOWN is handled, returning 1; anything else returns 0. From then on,
// deactivation may close an unpinned dialog, and the editor is asked to raise it.
LRESULT CPropertiesDlg::OnMessage(unsigned message, WPARAM, LPARAM)
{
    if (message != WM_PROPERTIES_SHOWN)
        return 0;
    m_activated = true;
    SendMessage(m_editor, WM_PROPERTIES_TO_TOP, 0, ToLParam(this));
    return 1;
}

void CPropertiesDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Only a loss of activation matters here.
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // A dialog that has not been shown yet, or is already closing, does not close on deactivation.
    if (m_activated && !g_pinned && !m_closing) {
        m_closing = true;
        DestroyWindow();
    }
}

void CPropertiesDlg::closeEvent(QCloseEvent *event)
{
    // Qt's own close is refused; DestroyWindow hides the dialog and the editor deletes it.
    event->ignore();
    m_closing = true;
    DestroyWindow();
}

void CPropertiesDlg::reject()
{
    // Escape takes the same path as closing, so pending edits are applied instead of being dropped
    // by QDialog's hide.
    m_closing = true;
    DestroyWindow();
}
