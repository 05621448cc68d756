// Quitting with a trace open, as the user does it: the profile file is
// written once for the layout and the settings, once for what the closing
// windows keep and once at the program's end, not once per value (well over
// a hundred writes of the whole file, which took seconds on a busy disk).

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/WinMessages.h"

#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Counts the times a file is replaced by a new version of itself, as the
// profile is written (a new file renamed over the old one).
class FileReplacements {
public:
    explicit FileReplacements(const std::filesystem::path& file)
        : m_name(file.filename().string()), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The moves away of the new versions' temporary names keep equal
        // replacement events apart, which the kernel would merge into one.
        if (m_fd >= 0)
            m_watching = inotify_add_watch(m_fd, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO) >= 0;
    }
    ~FileReplacements()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    bool IsWatching() const { return m_watching; }
    // The replacements since the last call.
    int Take()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && m_name == event->name)
                    ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    std::string m_name;
    int m_fd;
    bool m_watching = false;
};

class QuitTest : public app_test::ProfileFolder {};

} // namespace

TEST_F(QuitTest, TheProfileIsWrittenOncePerStepOfTheQuit)
{
    const std::filesystem::path trace = Path("sample.kvtrace");
    ASSERT_TRUE(app_test::WriteSampleTrace(trace));
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    {
        CKelvoraApp app;
        AppDocumentHost host(app);
        ASSERT_TRUE(app.InitInstance({trace.wstring()}));
        app_test::PumpFor(std::chrono::milliseconds(200));
        // A profile that exists is replaced by every write.
        const std::filesystem::path profile = plat::Profile::GetFilePath(plat::ProfileScope::User);
        std::filesystem::create_directories(profile.parent_path());
        std::ofstream(profile, std::ios::app).close();
        FileReplacements replacements(profile);
        ASSERT_TRUE(replacements.IsWatching());

        app.GetMainFrame()->SendMessage(WM_CLOSE);
        plat::PumpMessages();
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        EXPECT_LE(replacements.Take(), 2) << "the layout, then the closing windows";
        plat::RunMessageLoop();
        app.ExitInstance();
        EXPECT_LE(replacements.Take(), 1) << "the program's end";
    }
    CKelvoraApp::SetDocumentFactory(nullptr);
    // Everything is in the file: the layout, the window's place, the recent files.
    EXPECT_GT(plat::Profile::GetInt(L"ControlBarState-Summary", L"Bars", 0), 0);
    std::vector<BYTE> placement;
    EXPECT_TRUE(plat::Profile::GetBinary(L"Settings", L"WindowPlacement", placement));
    EXPECT_EQ(plat::Profile::GetString(L"Recent File List", L"File1"), std::filesystem::absolute(trace).wstring());
}
