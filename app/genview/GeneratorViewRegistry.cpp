#include "GeneratorViewRegistry.h"

namespace {

// The program's one list of generator views, in the generator list's order; g_generatorViews reads it.
QList<CGeneratorView*>& ListedViews()
{
    static QList<CGeneratorView*> g_listedViews;
    return g_listedViews;
}

// One drag at a time in the program; g_pDragSourceView reads it.
CGeneratorView*& DragSource()
{
    static CGeneratorView* g_dragSource = nullptr;
    return g_dragSource;
}

} // namespace

const QList<CGeneratorView*>& g_generatorViews = ListedViews();
CGeneratorView* const& g_pDragSourceView = DragSource();

void GeneratorViewRegistry::List(CGeneratorView* view)
{
    if (view && !ListedViews().contains(view))
        ListedViews().append(view);
}

void GeneratorViewRegistry::Unlist(CGeneratorView* view)
{
    ListedViews().removeOne(view);
}

void GeneratorViewRegistry::Clear()
{
    ListedViews().clear();
}

bool GeneratorViewRegistry::IsListed(const CGeneratorView* view)
{
    return ListedViews().contains(view);
}

void GeneratorViewRegistry::SetDragSource(CGeneratorView* view)
{
    DragSource() = view;
}

void GeneratorViewRegistry::Forget(CGeneratorView* view)
{
    Unlist(view);
    if (DragSource() == view)
        DragSource() = nullptr;
}
