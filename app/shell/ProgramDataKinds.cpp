/*
 * Registers every item kind the program is built with. Each kind gets its entry in DataKinds and
 * its editor factory, and every kind but the format gets the operation that generator panes use to
 * copy it between generators. The three generator-view child windows get their factories here too.
 * The format and image editors also get gates that refuse a check or a preview while the
 * generator's view is busy; otherwise the gate returns a lease that holds an operation of the
 * view's host for as long as the lease lives. UnregisterProgramDataKinds removes the kinds and
 * clears their factories and copy operations.
 */
#include "DataKindRegistry.h"

#include "CFormat.h"
#include "CFormatEditor.h"
#include "CGenData.h"
#include "CGenerator.h"
#include "CGeneratorDataPane.h"
#include "CGeneratorView.h"
#include "FormatPrintout.h"
#include "CCmdTerminalDlg.h"
#include "CDiagnosticsDlg.h"
#include "CImage.h"
#include "CImageEditor.h"
#include "CProgressDlg.h"
#include "CGeneratorViewChild.h"
#include "CKnobList.h"
#include "CKnobListEditor.h"
#include "CFontData.h"
#include "CFontEditor.h"
#include "CPixelMap.h"
#include "CPixelMapEditor.h"
#include "CSequence.h"
#include "CSequenceEditor.h"
#include "CSequencePlayerDlg.h"
#include "GeneratorViewHost.h"
#include "GeneratorViewRegistry.h"
#include "ResourceIds.h"
#include "ShellImages.h"
#include "StringTable.h"

namespace {

// Holds an operation of the generator's host while an editor checks a
// format, so that a lost link does not remove the generator under the check.
class HostOperationLease final : public CFormatEditor::GeneratorLease {
public:
    // The lease holds a HostOperation built from the host for its whole life, so dropping the
    // lease ends it.
    explicit HostOperationLease(GeneratorViewHost *host) : m_operation(host) {}

private:
    HostOperation m_operation;
};

// The same for an image editor's Preview.
class PreviewOperationLease final : public CImageEditor::GeneratorLease {
public:
    explicit PreviewOperationLease(GeneratorViewHost *host) : m_operation(host) {}

private:
    HostOperation m_operation;
};

// The host of the generator's view; false when a tool is busy with it.
bool HostOf(CGenerator &generator, GeneratorViewHost *&host)
{
    // Stays null unless a view of this generator is found.
    host = nullptr;
    for (CGeneratorView *view : g_generatorViews) {
        // Views are matched by their connection's address, and the first match decides.
        if (view->Connection() != &generator)
            continue;
        if (view->IsBusy())
            return false;
        host = view->Host();
        return true;
    }
    // When no view holds the generator, the result is true with a null host, so the caller still
    // gets a lease.
    return true;
}

std::unique_ptr<CFormatEditor::GeneratorLease> LeaseForCheck(CGenerator &generator, QString &whyNot)
{
    GeneratorViewHost *host = nullptr;
    // A busy view yields no lease; the reason goes into whyNot, and the editor gets nullptr.
    if (!HostOf(generator, host)) {
        whyNot = LoadString(IDS_BUSY_NO_CHECK);
        return nullptr;
    }
    return std::make_unique<HostOperationLease>(host);
}

std::unique_ptr<CImageEditor::GeneratorLease> LeaseForPreview(CGenerator &generator, QString &whyNot)
{
    GeneratorViewHost *host = nullptr;
    if (!HostOf(generator, host)) {
        whyNot = LoadString(IDS_BUSY_NO_PREVIEW);
        return nullptr;
    }
    return std::make_unique<PreviewOperationLease>(host);
}

// True only when the target stored the image; a cancel stops the pane's loop.
bool CopyImageForPane(const QString &name, CGenerator *source, CGenerator *target, CProgressDlg *progress)
{
    const ImageCopy result = CopyImage(name, source, target, progress);
    // A cancel is passed on to the dialog so that the pane's copy loop sees it and stops; any
    // result but Stored returns false.
    if (result == ImageCopy::Cancelled && progress)
        progress->OnCancel();
    return result == ImageCopy::Stored;
}

// The pixel map: its kind, editor and copy between generators.
void RegisterPixelMaps()
{
    DataKinds::Register(MakeDataKind<CPixelMap>(kIconPixelMap, CGenData::kPixelMap, IDS_ICON));
    SetEditorFactory<CPixelMap>([](CPixelMap &map) { return new CPixelMapEditor(map); });
    // Pixel maps use the pane's kKindIcon slot, and UnregisterPixelMaps clears that same slot.
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindIcon, CopyPixelMapBetweenGenerators);
}

// The font: its kind, editor and copy between generators.
void RegisterFonts()
{
    DataKinds::Register(MakeDataKind<CFontData>(kIconFont, CGenData::kFont, IDS_FONT));
    SetEditorFactory<CFontData>([](CFontData &font) { return new CFontEditor(font); });
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindFont, CopyFontBetweenGenerators);
}

void UnregisterFonts()
{
    // Each step undoes the matching line of RegisterFonts; an empty factory or an empty operation
    // clears the slot.
    DataKinds::Unregister(kIconFont);
    SetEditorFactory<CFontData>({});
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindFont, {});
}

void UnregisterPixelMaps()
{
    DataKinds::Unregister(kIconPixelMap);
    SetEditorFactory<CPixelMap>({});
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindIcon, {});
}

} // namespace

// One line per item kind the program is built with, and what each adds to
// the generator views and the main window: every kind's editor is made by
// the factory set here.
void RegisterProgramDataKinds()
{
    DataKinds::Register(MakeDataKind<CFormat>(kIconFormat, CGenData::kFormat, IDS_FORMAT));
    SetEditorFactory<CFormat>([](CFormat &format) { return new CFormatEditor(format); });
    // A check runs only through a lease from LeaseForCheck, and the printer lets the format editor
    // print.
    CFormatEditor::SetGeneratorGate(LeaseForCheck);
    CFormatEditor::SetPrinter(PrintFromFormatEditor);
    DataKinds::Register(MakeDataKind<CImage>(kIconImage, CGenData::kImage, IDS_IMAGE));
    SetEditorFactory<CImage>([](CImage &image) { return new CImageEditor(image); });
    // Image previews pass the same busy gate, with their own refusal text.
    CImageEditor::SetGeneratorGate(LeaseForPreview);
    // The copy is wrapped so that a cancelled image copy stops the pane's loop.
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindImage, CopyImageForPane);
    DataKinds::Register(MakeDataKind<CSequence>(kIconSequence, CGenData::kSequence, IDS_SEQUENCE));
    SetEditorFactory<CSequence>([](CSequence &sequence) { return new CSequenceEditor(sequence); });
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindSequence, CopySequenceBetweenGenerators);
    DataKinds::Register(MakeDataKind<CKnobList>(kIconKnobList, CGenData::kKnobList, IDS_KNOB_LIST));
    SetEditorFactory<CKnobList>([](CKnobList &list) { return new CKnobListEditor(list); });
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindKnobList, CopyKnobListBetweenGenerators);
    // Each view child factory is given the view and its generator, and returns the new dialog.
    RegisterViewChildFactory(ViewChildKind::SequencePlayer, [](CGeneratorView *view, CGenerator *generator) {
        return new CSequencePlayerDlg(view, generator);
    });
    RegisterViewChildFactory(ViewChildKind::CmdTerminal, [](CGeneratorView *view, CGenerator *generator) {
        return new CCmdTerminalDlg(view, generator);
    });
    RegisterViewChildFactory(ViewChildKind::Diagnostics, [](CGeneratorView *view, CGenerator *generator) {
        return new CDiagnosticsDlg(view, generator);
    });
    // Pixel maps and fonts are registered last, through their own helpers.
    RegisterPixelMaps();
    RegisterFonts();
}

void UnregisterProgramDataKinds()
{
    // These are the four kinds registered inline above; pixel maps and fonts are removed by their
    // helpers at the end.
    for (int icon : {kIconFormat, kIconImage, kIconSequence, kIconKnobList})
        DataKinds::Unregister(icon);
    // Empty factories clear each kind's editor, as the empty operations below clear the pane
    // slots.
    SetEditorFactory<CFormat>({});
    SetEditorFactory<CImage>({});
    SetEditorFactory<CSequence>({});
    SetEditorFactory<CKnobList>({});
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindImage, {});
    CImageEditor::SetGeneratorGate({});
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindSequence, {});
    CGeneratorDataPane::SetCopyOperation(CGeneratorDataPane::kKindKnobList, {});
    // Registering an empty factory for each child kind replaces its dialog maker.
    RegisterViewChildFactory(ViewChildKind::SequencePlayer, {});
    RegisterViewChildFactory(ViewChildKind::CmdTerminal, {});
    RegisterViewChildFactory(ViewChildKind::Diagnostics, {});
    UnregisterPixelMaps();
    UnregisterFonts();
}
