/*
 * Adapts CRepairer to IRepairEngine: each call goes to the one repairer the engine owns, and the
 * summary gathers its four counts. MakeStorageRepairEngine gives every caller a fresh engine.
 */
#include "dm/IRepairEngine.h"

#include "dm/CRepairer.h"

namespace DM {

namespace {

class StorageRepairEngine final : public IRepairEngine {
public:
    ResultCode Begin(const std::filesystem::path& source, const std::filesystem::path& target) override
    {
        return m_repairer.Begin(source, target);
    }
    ResultCode Step(int& percent) override { return m_repairer.Step(percent); }
    ResultCode End() override { return m_repairer.End(); }
    RepairedSignals GetRepairedSignals() const override
    {
        // The braces fill RepairedSignals in member order, so these four calls must keep that
        // order.
        return {m_repairer.GetRecoveredSignalCount(), m_repairer.GetFoundSignalCount(),
                m_repairer.GetRecoveredSampleCount(), m_repairer.GetFoundSampleCount()};
    }

private:
    CRepairer m_repairer;
};

} // namespace

std::unique_ptr<IRepairEngine> MakeStorageRepairEngine()
{
    return std::make_unique<StorageRepairEngine>();
}

} // namespace DM
