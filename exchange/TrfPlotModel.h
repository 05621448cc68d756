#pragma once
// The plot of a report's plot entity turned into the document's signal
// selection: which signals are shown, in which order, stacked on which
// shared value axes, and in which line and marker styles. One model serves a
// whole import run; plots read later replace the records of their ids.

#include "exchange/TrfPlotAxis.h"
#include "exchange/TrfPlotSignal.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class EnumTypeDefinitionStore;
class IKelvoraDocument;

class TrfPlotModel {
public:
    using Settings = std::vector<std::pair<std::string, std::string>>;

    // Reads the plot of metadata and has the document show its signals,
    // restricted to the data source of episodeSource when the trace knows it.
    void ApplyPlot(IKelvoraDocument& document, const rapidjson::Value& metadata, const std::string& episodeSource);

    // The settings of every placed record by DirBlockId (rebuilt each plot).
    std::map<std::int32_t, std::map<std::string, std::string>> CollectSettings(EnumTypeDefinitionStore& enums) const;
    // The settings of one record, keys in the order they are decided; a later
    // key of the same name replaces the value in place.
    static Settings BuildSettings(const TrfPlotSignal& record, EnumTypeDefinitionStore& enums);
    // The first value table whose name, split at an optional comma followed
    // by white space, has a part equal to name; empty when none has.
    static std::string FindEnumName(const EnumTypeDefinitionStore& enums, const std::string& name);

    const std::map<long long, TrfPlotSignal>& GetSignals() const { return m_signals; }

private:
    void ReadViews(IKelvoraDocument& document, const rapidjson::Value& metadata);
    void ReadSignalIds(const rapidjson::Value& view);
    void MapTraceSignals(IKelvoraDocument& document, const rapidjson::Value& traces);
    void ReadSubPlots(const rapidjson::Value& subPlots);

    std::map<long long, TrfPlotSignal> m_signals;
    // A deque keeps the records' axis pointers valid as axes are added.
    std::deque<TrfPlotAxis> m_axes;
};
