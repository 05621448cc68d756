// What the user changed in a document reaches the file a few seconds after
// the change, so that a crash loses no more than those seconds: the flags,
// their groups and descriptions, the cursors, the view's settings.

#include "DocumentTestSupport.h"

#include "../../dm/TraceTestSupport.h"

#include "dm/Compressors.h"
#include "dm/TraceValues.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/FlagTexts.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace app_test;

namespace {

constexpr std::int64_t MovedCursorTime = 25;

class SettingsAfterCrashTest : public ScratchFolder {
protected:
    void TearDown() override
    {
        CKelvoraDoc::SetSettingsInterval(std::chrono::milliseconds(2000));
        ScratchFolder::TearDown();
    }

    // A trace whose document holds the flags Alpha, Beta and Doomed and the
    // cursor "R" at 15.
    std::filesystem::path WriteTraceWithFlags()
    {
        const auto path = Path("work.kvtrace");
        WriteTrace(path, {{L"src", {{10, 20, 30}}}});
        OpenDocument document;
        EXPECT_TRUE(document->OnOpenDocument(path.wstring()));
        CFlagList& flags = document->GetFlagList();
        for (const auto& [name, time] : {std::pair{L"Alpha", 11}, {L"Beta", 12}, {L"Doomed", 13}})
            EXPECT_TRUE(flags.AddFlag(name, time));
        EXPECT_TRUE(flags.AddFlag(kRedCursorName, 15, kRedCursorColor));
        document->OnCloseDocument();
        return path;
    }

    // The changes of a session: a rename, a group, a deletion, a description
    // and the cursor moved.
    static void ChangeFlags(CKelvoraDoc& document)
    {
        CFlagList& flags = document.GetFlagList();
        flags.FindFlag(L"Alpha")->SetName(L"Renamed");
        auto* group = new CFlagGroup();
        group->SetName(L"Group1");
        CFlag* beta = flags.FindFlag(L"Beta");
        beta->JoinGroup(group);
        beta->SetDescription(L"described later");
        flags.DeleteFlag(flags.FindFlag(L"Doomed"));
        flags.MoveFlag(flags.GetRedCursor(), MovedCursorTime);
    }

    static void ExpectChanged(CKelvoraDoc& document)
    {
        CFlagList& flags = document.GetFlagList();
        EXPECT_NE(flags.FindFlag(L"Renamed"), nullptr);
        EXPECT_EQ(flags.FindFlag(L"Alpha"), nullptr);
        EXPECT_EQ(flags.FindFlag(L"Doomed"), nullptr);
        const CFlag* beta = flags.FindFlag(L"Beta");
        ASSERT_NE(beta, nullptr);
        ASSERT_NE(beta->GetGroup(), nullptr);
        EXPECT_EQ(beta->GetGroup()->GetName(), L"Group1");
        EXPECT_EQ(beta->GetDescription(), L"described later");
        ASSERT_NE(flags.GetRedCursor(), nullptr);
        EXPECT_EQ(flags.GetRedCursor()->GetTime(), MovedCursorTime);
    }

    TestHost host;
    MessageBoxes boxes;
};

// Whether a live XML block of the file holds the text.
bool FileRecordHolds(const std::filesystem::path& path, const std::string& text)
{
    const blockfile_test::Bytes file = blockfile_test::ReadAll(path);
    for (const trace_test::BlockInfo& block : trace_test::ScanLiveBlocks(file)) {
        if (block.kind != DM::BlockKind::Xml || block.compressorId != DM::CompressorId::Zlib)
            continue;
        std::string payload(block.raw, '\0');
        if (DM::GetZlibCompression().Decompress(reinterpret_cast<std::uint8_t*>(payload.data()), block.raw,
                                                file.data() + block.position + DM::BlockHeaderSize, block.stored) &&
            payload.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(SettingsAfterCrashTest, ChangesMadeBeforeACrashAreInTheRepairedCopy)
{
    const auto path = WriteTraceWithFlags();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session that is killed while the user works on: the one-second
        // update comes often here, and the interval is short.
        CKelvoraDoc::SetSettingsInterval(std::chrono::milliseconds(300));
        OpenDocument document;
        if (!document->OnOpenDocument(path.wstring()))
            _exit(2);
        ChangeFlags(*document.document);
        for (;;) {
            document->UpdateSignals(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool reached = false;
    for (int i = 0; i < 3000 && !reached; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reached = FileRecordHolds(path, "described later");
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the session ended on its own: " << status;
    ASSERT_TRUE(reached) << "the changes never reached the file";

    const auto repaired = Path("work_repaired.kvtrace");
    ASSERT_NO_FATAL_FAILURE(trace_test::RepairToTheEnd(path, repaired));
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(repaired.wstring()));
    EXPECT_TRUE(host.repairs.empty());
    ExpectChanged(*document.document);
    document->OnCloseDocument();
}

TEST_F(SettingsAfterCrashTest, ChangesAreWrittenOncePerIntervalAndOnlyWhenTheyChangedSomething)
{
    const auto path = WriteTraceWithFlags();
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    DM::Trace* trace = document->GetTraceFile().GetTrace();
    const auto storedRecord = [trace] {
        std::string text;
        EXPECT_EQ(trace->ReadMetaData(0, text), 0u);
        return text;
    };
    const std::string opened = storedRecord();

    // Within the interval nothing is written, however often the update comes.
    CKelvoraDoc::SetSettingsInterval(std::chrono::hours(1));
    ChangeFlags(*document.document);
    for (int i = 0; i < 5; ++i)
        document->UpdateSignals(false);
    EXPECT_EQ(storedRecord(), opened);

    // Once it has passed, all the changes are written together.
    CKelvoraDoc::SetSettingsInterval(std::chrono::milliseconds(0));
    document->UpdateSignals(false);
    const std::string changed = storedRecord();
    EXPECT_NE(changed.find("described later"), std::string::npos);
    EXPECT_NE(changed.find("Group1"), std::string::npos);
    EXPECT_EQ(changed.find("Doomed"), std::string::npos);

    // Unchanged settings are not written again: no block becomes modified.
    ASSERT_EQ(trace->GetBlockManager().SaveUnlockedModifiedBlocks(false), 0u);
    document->SaveChangedSettings();
    DM::TraceStatus status;
    trace->GetStatus(status);
    EXPECT_EQ(status.unlockedModifiedBytes, 0u);
    document->OnCloseDocument();

    OpenDocument reopened;
    ASSERT_TRUE(reopened->OnOpenDocument(path.wstring()));
    ExpectChanged(*reopened.document);
    reopened->OnCloseDocument();
}

} // namespace
