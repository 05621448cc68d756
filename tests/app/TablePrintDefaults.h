#pragma once
// Test support: while it lives, the program-wide table print options and
// print range are the defaults (the whole document); afterwards they are
// what they were before.

#include "kelvora-app/views/PrintSettings.h"

namespace app_test {

class TablePrintDefaults {
public:
    TablePrintDefaults()
    {
        SetTablePrintOptions(kDefaultTablePrintOptions);
        SetPrintRange(PrintWholeDocument);
    }
    ~TablePrintDefaults()
    {
        SetTablePrintOptions(m_options);
        SetPrintRange(m_range);
    }
    TablePrintDefaults(const TablePrintDefaults&) = delete;
    TablePrintDefaults& operator=(const TablePrintDefaults&) = delete;

private:
    int m_options = GetTablePrintOptions();
    int m_range = GetPrintRange();
};

} // namespace app_test
