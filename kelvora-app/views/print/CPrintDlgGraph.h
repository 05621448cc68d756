#pragma once
// The print dialog of the graph window: its options and thumbnails of graph
// pages (numbered down first).

#include "kelvora-app/views/print/CPrintDlgEx.h"

class CPrintDlgGraph : public CPrintDlgEx {
public:
    CPrintDlgGraph(CKelvoraDoc* document, PrintPageCounter counter) : CPrintDlgEx(document, std::move(counter)) {}

    int GetOptions() const override;
    void SetOptions(int mask) override;

protected:
    void InitOptions() override;
    void UpdateOptionDependencies() override;
    void DrawPage(plat::DC& dc, const RECT& rect, bool firstColumn, bool firstRow) override;
};
