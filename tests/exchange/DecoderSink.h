/*
 * A gtest helper that opens a scratch block file named after the current test and process and
 * hands out signals for decoders to write. It reads each signal's samples back together with their
 * time stamps. Signals are grouped into sources of 512 each. Teardown releases the signal and
 * source references before the block file is closed and removed.
 */
#pragma once
// Stored signals for the record decoders to append to: a scratch block file
// with data sources, and every sample of a signal read back.

#include "dm/BlockManager.h"
#include "dm/Signal.h"
#include "dm/SignalRef.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/StampView.h"
#include "dm/StandaloneTraceContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace mdf4_test {

class DecoderSink {
public:
    struct Sample {
        std::int64_t time;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Sample&) const = default;
    };

    DecoderSink()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path()
                 / ("kv_mdf4sink_" + std::string(info->name()) + "_" + std::to_string(getpid()) + ".kvtrace");
        // This must run inside a test, because the file name comes from current_test_info.
        EXPECT_EQ(m_blocks->Open(m_path, true, false), 0u);
    }
    ~DecoderSink()
    {
        // References go before the sources they point into, and both go before Close, so nothing
        // still uses the file when it closes.
        m_refs.clear();
        m_sources.clear();
        EXPECT_EQ(m_blocks->Close(), 0u);
        std::filesystem::remove(m_path);
    }
    DecoderSink(const DecoderSink&) = delete;
    DecoderSink& operator=(const DecoderSink&) = delete;

    // A new signal, in a new source when the last one is full.
    DM::SignalRef* AddSignal(std::uint32_t type, std::int64_t sampleSize)
    {
        // After 512 signals a new source is started, and its slot is its index in m_sources.
        if (m_refs.empty() || m_used == 512) {
            const auto slot = static_cast<std::int32_t>(m_sources.size());
            m_sources.push_back(std::make_unique<DM::Source>(L"S", L"MDF4", 1, &m_context, slot));
            m_refs.push_back(std::make_unique<DM::SourceRef>(m_sources.back().get()));
            m_used = 0;
        }
        DM::SignalRef* signal = nullptr;
        EXPECT_EQ(m_refs.back()->AddSignal(signal, L"s" + std::to_wstring(m_used), type, sampleSize, false), 0u);
        ++m_used;
        return signal;
    }

    std::vector<Sample> ReadAll(DM::SignalRef* ref)
    {
        DM::Signal* signal = nullptr;
        // A signal is known by its index within its source, so each source ref is asked whether it
        // holds this very ref at that index.
        for (const auto& source : m_refs) {
            if (source->GetSignal(ref->GetIndex()) == ref)
                signal = source->GetSource()->GetSignal(ref->GetIndex());
        }
        std::vector<Sample> out;
        if (!signal)
            return out;
        std::int64_t index = 0;
        while (true) {
            std::int64_t first = index;
            const std::uint8_t* data = nullptr;
            std::uint32_t length = 0;
            DM::StampView stamps;
            std::int64_t count = 0;
            // Each lookup yields one block of count samples; the next lookup starts after that
            // block, and a count of 0 ends the walk.
            EXPECT_EQ(signal->FindBlockBySample(first, data, length, stamps, count), 0u);
            if (count == 0)
                break;
            std::vector<std::uint32_t> sizes, offsets;
            // SplitSamples gives each sample's offset and size within the block, so samples of
            // varying size can be copied out one by one.
            EXPECT_EQ(signal->SplitSamples(data, length, count, sizes, offsets), 0u);
            for (std::int64_t i = 0; i < count; ++i)
                out.push_back({stamps[i], std::vector<std::uint8_t>(data + offsets[i], data + offsets[i] + sizes[i])});
            index = first + count;
        }
        (void)signal->ReleaseReadBlocks(); // the last lookup found nothing and holds nothing
        return out;
    }

private:
    std::filesystem::path m_path;
    // m_blocks is declared before m_context, which is built from it, so it exists first and is
    // destroyed last.
    std::unique_ptr<DM::BlockManager> m_blocks = std::make_unique<DM::BlockManager>();
    DM::StandaloneTraceContext m_context{*m_blocks};
    std::vector<std::unique_ptr<DM::Source>> m_sources;
    std::vector<std::unique_ptr<DM::SourceRef>> m_refs;
    int m_used = 0;
};

} // namespace mdf4_test
