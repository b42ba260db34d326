// Each line that breaks a rule ends in a comment saying which; the scan
// must report exactly those lines.

#include "Globals.h"

extern int g_declaredElsewhere;

namespace {

Prompter *g_installed = nullptr;
bool g_unlisted = false; // breaks: global
std::atomic<int> g_counted{0}; // breaks: global
int g_first = 0, g_second = 0; // breaks: global
const char *const g_names[] = {"a", "b"}; // breaks: global
int g_notAGlobalList = 1; // breaks: global

} // namespace

CGenerator *g_current = nullptr;

int NextHandle()
{
    static int g_handles = 0; // breaks: global
    int local = g_first + g_declaredElsewhere;
    g_installed = nullptr;
    return ++g_handles + local;
}

void Reset(Registry &registry)
{
    registry.g_member = 0;
    g_current = nullptr;
}
