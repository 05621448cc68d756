#pragma once
// The process-wide list of export-filter modules. Nothing loads any, so the
// list stays empty and the Export command disabled.

#include "core/CDllList.h"

class IKelvoraDocument;

class CExportManager : public CDllList {
public:
    int LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern);

private:
    using CDllList::LoadDlls;
};

CExportManager& GetExportManager();

// The Export command is offered while an export filter is listed and the
// document's start lies before its end; never without a document.
bool CanExport(const CExportManager& manager, const IKelvoraDocument* document);
