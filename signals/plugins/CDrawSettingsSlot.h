#pragma once
// The latest drawing values of a plug-in, handed from the UI thread, which
// publishes a new copy after every state change, to drawing jobs on other
// threads, which each keep the copy they started with.

#include "signals/plugins/NumericDrawSettings.h"

#include <memory>
#include <mutex>

namespace plugins {

class CDrawSettingsSlot {
public:
    void Publish(std::shared_ptr<const NumericDrawSettings> settings)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_settings = std::move(settings);
    }

    std::shared_ptr<const NumericDrawSettings> Get() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_settings;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const NumericDrawSettings> m_settings;
};

} // namespace plugins
