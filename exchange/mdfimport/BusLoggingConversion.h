#pragma once
// Converts the bus loggings of an MDF4 file into trace files of their own.
// No bus logging can be chosen in this edition, so a conversion has nothing
// to do: it starts, reports no progress of its own and stops.

#include "exchange/mdfimport/BusLoggingSettings.h"

class CMdfImportFilter;

class BusLoggingConversion {
public:
    explicit BusLoggingConversion(CMdfImportFilter* filter) : m_filter(filter) {}

    BusLoggingSettings& GetSettings() { return m_settings; }
    bool Start() { return true; }
    // percent -1: there is no bus logging to convert. True while work remains.
    bool GetProgress(int& percent)
    {
        percent = -1;
        return false;
    }
    void Stop(bool /*aborted*/) {}

private:
    BusLoggingSettings m_settings;
    [[maybe_unused]] CMdfImportFilter* m_filter;
};
