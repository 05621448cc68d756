/*
 * Checks the file and folder dialog wrappers against scripted handlers. Each wrapper builds a
 * plat::FileDialogRequest from its arguments and the folder remembered for its row, and hands it
 * to the handler installed with SetFileDialogHandler. On acceptance it writes back the chosen
 * files and filter and remembers the chosen file's folder for the row; on cancel it leaves every
 * output and the remembered folder as they were. BrowseForFolder goes through the folder handler
 * the same way.
 */
#include "core/FolderMemory.h"
#include "ui/FileDialogs.h"
#include "platform/FileDialog.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Answers every dialog with a prepared result and keeps the request it saw.
class ScriptedDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each request is copied, so a test can inspect it after the wrapper returns.
        plat::SetFileDialogHandler([this](const plat::FileDialogRequest& request) {
            requests.push_back(request);
            return answer;
        });
        // Reports success only when folderAnswer is set; the start folder is kept either way.
        plat::SetFolderDialogHandler([this](const fs::path& start, fs::path& chosen) {
            folderStart = start;
            if (!folderAnswer.empty())
                chosen = folderAnswer;
            return !folderAnswer.empty();
        });
    }
    void TearDown() override
    {
        // The lambdas capture this, so they are replaced before the fixture goes away.
        plat::SetFileDialogHandler({});
        plat::SetFolderDialogHandler({});
    }

    plat::FileDialogResult answer;
    std::vector<plat::FileDialogRequest> requests;
    fs::path folderAnswer;
    fs::path folderStart;
};

TEST_F(ScriptedDialogs, OpenWithSeveralFiles)
{
    // Row 0's folder seeds request.initialFolder, which gets a trailing separator.
    SetLastFolder(0, "/start");
    answer.accepted = true;
    answer.files = {"/data/run1.kvtrace", "/data/run2.kvtrace", "/other/run3.kvtrace"};
    // Filter index 2 picks the second filter, All Files, added after the one from the filter
    // string; indices count from 1.
    answer.filterIndex = 2;

    fs::path fileName = "initial.kvtrace";
    std::vector<fs::path> selection{"stale"};
    std::wstring selectedFilter;
    // "Traces|*.kvtrace||" gives one named filter, and the wrapper appends All Files.
    ASSERT_TRUE(ShowFileOpenDialog(0, nullptr, L"Open", L"Traces|*.kvtrace||", L"kvtrace", fileName, false,
                                   &selection, &selectedFilter));
    ASSERT_EQ(requests.size(), 1u);
    const plat::FileDialogRequest& request = requests.front();
    EXPECT_FALSE(request.save);
    EXPECT_TRUE(request.multiSelect);
    EXPECT_EQ(request.title, L"Open");
    EXPECT_EQ(request.initialFolder, fs::path("/start/"));
    EXPECT_EQ(request.fileName, fs::path("initial.kvtrace"));
    EXPECT_EQ(request.defaultExt, L"kvtrace");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].name, L"Traces");
    EXPECT_EQ(request.filters[0].pattern, L"*.kvtrace");
    EXPECT_EQ(request.filters[1].name, L"All Files");
    EXPECT_EQ(request.filterIndex, 1);

    // The selection replaces the stale entry, fileName becomes the first file, and the remembered
    // folder is the first file's, /data/, though the third lies elsewhere.
    EXPECT_EQ(selection, answer.files);
    EXPECT_EQ(fileName, fs::path("/data/run1.kvtrace"));
    EXPECT_EQ(selectedFilter, L"All Files|*.*");
    EXPECT_EQ(GetLastFolder(0), fs::path("/data/"));

    // A file in the root remembers the root.
    answer.files = {"/top.kvtrace"};
    // The overload without selection or filter outputs still updates the row's folder.
    ASSERT_TRUE(ShowFileOpenDialog(0, nullptr, L"", L"", L"", fileName, false));
    EXPECT_EQ(GetLastFolder(0), fs::path("/"));
}

TEST_F(ScriptedDialogs, CancelChangesNothing)
{
    SetLastFolder(2, "/imports");
    answer.accepted = false;
    fs::path fileName = "keep.mf4";
    std::vector<fs::path> selection{"keep"};
    std::wstring selectedFilter = L"keep";
    // Both open and save return false on cancel.
    EXPECT_FALSE(ShowFileOpenDialog(2, nullptr, L"", L"", L"", fileName, false, &selection, &selectedFilter));
    EXPECT_FALSE(ShowFileSaveDialog(2, nullptr, L"", L"", L"", fileName, false, true));
    EXPECT_EQ(fileName, fs::path("keep.mf4"));
    EXPECT_EQ(selection, std::vector<fs::path>{"keep"});
    EXPECT_EQ(selectedFilter, L"keep");
    EXPECT_EQ(GetLastFolder(2), fs::path("/imports/"));
}

TEST_F(ScriptedDialogs, SaveRemembersTheFolderOfItsRow)
{
    SetLastFolder(1, "/before");
    answer.accepted = true;
    // The ".." is kept: the remembered folder is the file's parent as given, with a trailing
    // separator.
    answer.files = {"/out/a/../b/copy.kvtrace"};
    fs::path fileName;
    ASSERT_TRUE(ShowFileSaveDialog(1, nullptr, L"Save", L"Traces|*.kvtrace|", L"kvtrace", fileName, true, true));
    const plat::FileDialogRequest& request = requests.front();
    EXPECT_TRUE(request.save);
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_TRUE(request.addToRecent);
    EXPECT_EQ(fileName, fs::path("/out/a/../b/copy.kvtrace"));
    EXPECT_EQ(GetLastFolder(1), fs::path("/out/a/../b/"));

    // A bare name without folder leaves the row's folder alone.
    answer.files = {"bare.kvtrace"};
    ASSERT_TRUE(ShowFileSaveDialog(1, nullptr, L"Save", L"", L"", fileName, false, false));
    EXPECT_FALSE(requests.back().overwritePrompt);
    EXPECT_EQ(GetLastFolder(1), fs::path("/out/a/../b/"));
}

TEST_F(ScriptedDialogs, BrowseForFolder)
{
    fs::path folder = "/start/here";
    // Without folderAnswer the browser starts at folder, returns false and leaves folder as it
    // was.
    EXPECT_FALSE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(folderStart, fs::path("/start/here"));
    EXPECT_EQ(folder, fs::path("/start/here"));

    folderAnswer = "/chosen";
    ASSERT_TRUE(BrowseForFolder(nullptr, folder));
    // The chosen folder gets a trailing separator, and the root stays "/" with no second
    // separator.
    EXPECT_EQ(folder, fs::path("/chosen/"));
    folderAnswer = "/";
    ASSERT_TRUE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(folder, fs::path("/"));
}

} // namespace
