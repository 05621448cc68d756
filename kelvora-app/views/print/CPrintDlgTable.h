#pragma once
// The print dialog of the table window: its options and thumbnails of table
// pages (numbered across first).

#include "kelvora-app/views/print/CPrintDlgEx.h"

class CPrintDlgTable : public CPrintDlgEx {
public:
    CPrintDlgTable(CKelvoraDoc* document, PrintPageCounter counter) : CPrintDlgEx(document, std::move(counter)) {}

    int GetOptions() const override;
    void SetOptions(int mask) override;

protected:
    void InitOptions() override;
    void UpdateOptionDependencies() override;
    void DrawPage(plat::DC& dc, const RECT& rect, bool firstColumn, bool firstRow) override;
};
