#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dm/BlockManager.h"
#include "dm/IndexEntry.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StandaloneTraceContext.h"
#include "TestPaths.h"

// A fresh block file with one source in slot 0, removed after the test.
class SignalStoreFixture : public ::testing::Test {
protected:
    SignalStoreFixture()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "kv_dmsig_" + std::string(info->test_suite_name()) + "_" + info->name() + ".kvtrace";
        // Parameterised tests carry their instance's prefix and case name after a '/'.
        std::replace(name.begin(), name.end(), '/', '_');
        path = kvtest::ScratchDir() / name;
        EXPECT_EQ(blocks->Open(path, true, false), 0u);
        source = std::make_unique<DM::Source>(L"Bus", L"CAN", 1, &context, 0);
    }

    ~SignalStoreFixture() override
    {
        source.reset();
        (void)blocks->Close(); // a test that stored an error checked it itself
        std::filesystem::remove(path);
        DM::DataBlockTarget = 1048576;
        DM::PinnedSignalLimit = 512;
    }

    DM::Signal* Add(const wchar_t* name, int64_t sampleSize, uint32_t type = 13)
    {
        DM::Signal* s = nullptr;
        EXPECT_EQ(source->AddSignal(s, name, type, sampleSize, false), 0u);
        return s;
    }

    // Saves the source, closes the file and opens it again with the source reloaded.
    void Reopen()
    {
        ASSERT_EQ(source->Save(), 0u);
        const uint32_t id = source->GetBlockId();
        source.reset();
        ASSERT_EQ(blocks->Close(), 0u);
        ASSERT_EQ(blocks->Open(path, false, false), 0u);
        source = DM::Source::Load(id, &context, 0);
        ASSERT_NE(source, nullptr);
    }

    struct Sample {
        int64_t stamp;
        std::vector<uint8_t> bytes;
        bool operator==(const Sample&) const = default;
    };

    // Every sample of the signal, read block by block from the first.
    std::vector<Sample> ReadAll(DM::Signal* signal)
    {
        std::vector<Sample> out;
        int64_t index = 0;
        while (true) {
            int64_t first = index;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            DM::StampView stamps;
            int64_t count = 0;
            EXPECT_EQ(signal->FindBlockBySample(first, data, length, stamps, count), 0u);
            if (count == 0)
                break;
            EXPECT_EQ(first, index);
            std::vector<uint32_t> sizes, offsets;
            EXPECT_EQ(signal->SplitSamples(data, length, count, sizes, offsets), 0u);
            for (int64_t i = 0; i < count; ++i)
                out.push_back({stamps[i], std::vector<uint8_t>(data + offsets[i], data + offsets[i] + sizes[i])});
            index = first + count;
        }
        (void)signal->ReleaseReadBlocks(); // nothing held is no failure here
        return out;
    }

    // The signal's index entries, one per block pair.
    std::vector<DM::IndexEntry> Entries(DM::Signal* s)
    {
        DM::Block* index = nullptr;
        EXPECT_EQ(blocks->AccessBlock(s->GetIndexBlockId(), index, DM::AccessMode::Read), 0u);
        std::vector<DM::IndexEntry> out;
        if (index == nullptr)
            return out;
        for (uint32_t pos = 0; pos + DM::IndexEntry::Size <= index->GetLength(); pos += DM::IndexEntry::Size)
            out.push_back(DM::IndexEntry::Read(index->GetData() + pos));
        blocks->ReleaseBlock(index, DM::AccessMode::Read, false);
        return out;
    }

    std::filesystem::path path;
    std::unique_ptr<DM::BlockManager> blocks = std::make_unique<DM::BlockManager>();
    DM::StandaloneTraceContext context{*blocks};
    std::unique_ptr<DM::Source> source;
};
