/*
 * Binds a loaded import module to the factory of its filters and tags the descriptor with the
 * import kind code.
 */
#include "exchange/CImportDllInfo.h"

CImportDllInfo::CImportDllInfo(HMODULE module, HMODULE resourceModule, ImportFilterFactory factory)
    : CDllInfo(KindCode, module, resourceModule), m_factory(factory)
{
}

CImportFilter* CImportDllInfo::CreateFilter(const wchar_t* path) const
{
    return m_factory(path);
}
