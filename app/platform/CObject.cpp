/*
 * Keeps a registry of run-time class descriptors keyed by class name, plus the root descriptor for
 * CObject. FromName looks a class up in it, CreateObject builds through the class's factory
 * pointer, and IsDerivedFrom walks the chain of base pointers. When a name is registered twice,
 * the first registration stays.
 */
#include "CObject.h"

#include <map>
#include <string>

namespace {

// The program's one registry of run-time classes, built on first use so
// that registrations from any static initialiser find it.
std::map<std::string, const CRuntimeClass *, std::less<>> &Registry()
{
    static std::map<std::string, const CRuntimeClass *, std::less<>> g_runtimeClasses;
    return g_runtimeClasses;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", kNoSchema, nullptr, nullptr};

const CRuntimeClass *CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive &)
{
}

CObject *CRuntimeClass::CreateObject() const
{
    // A class with no factory, such as CObject itself, yields nullptr.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass *base) const
{
    // A class counts as derived from itself, because the walk starts at this.
    for (const CRuntimeClass *c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

const CRuntimeClass *CRuntimeClass::FromName(std::string_view name)
{
    const auto &registry = Registry();
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

bool RegisterRuntimeClass(const CRuntimeClass *cls)
{
    // emplace never overwrites, so a second class of the same name gets false and the first stays
    // registered.
    return Registry().emplace(cls->m_lpszClassName, cls).second;
}
