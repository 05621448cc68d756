/*
 * Tests device commands and CDeviceManager. RecordingDevice logs the name and thread of each
 * operation under a mutex. This lets the tests show that commands posted to a device thread run
 * there in posting order, that one step runs on the caller's thread, and that a thread that never
 * started refuses every command. The manager tests run on a scratch trace file with a
 * CountingListener. They cover unique naming, the limit of sixteen sources, the replacement of a
 * device that fails to initialise, the report of sources in use, the devices made on loading, and
 * the fate of stored sources.
 */
#include "AppTestSupport.h"

#include "core/CManualResetEvent.h"
#include "dm/ISignalListChangeListener.h"
#include "kelvora-app/document/CCmdDisconnectDevice.h"
#include "kelvora-app/document/CDeviceCommand.h"
#include "kelvora-app/document/CDeviceManager.h"
#include "kelvora-app/document/CDeviceVoidImpl.h"

#include <atomic>
#include <mutex>
#include <thread>

using app_test::ScratchFolder;

namespace {

// An empty device that records which operations ran on which thread.
class RecordingDevice : public CDeviceVoidImpl {
public:
    // The initializes flag is what Initialize answers. False makes AttachDevice swap the device
    // for an empty one.
    explicit RecordingDevice(const DeviceCreateInfo& record, bool initializes = true)
        : CDeviceVoidImpl(record), m_initializes(initializes)
    {
    }
    // The counter is shared by every instance and never reset, so tests compare against the value
    // read before they act.
    ~RecordingDevice() override { ++destroyed; }

    bool Initialize() override { return m_initializes; }
    // Connect sets the in-use flag; Prepare through Disconnect clear it, and the three hooks
    // record it unchanged.
    void Connect() override { Record("Connect", true); }
    void Prepare() override { Record("Prepare", false); }
    void StartRecording() override { Record("StartRecording", false); }
    void StopRecording() override { Record("StopRecording", false); }
    void Disconnect() override { Record("Disconnect", false); }
    void OnBeforeStop() override { Record("OnBeforeStop", m_inUse); }
    void OnThreadStart() override { Record("OnThreadStart", m_inUse); }
    void OnThreadExit() override { Record("OnThreadExit", m_inUse); }
    bool CanDisconnect() override { return canDisconnect; }
    void SetInUse(bool inUse) { m_inUse = inUse; }

    // Returns a copy taken under the lock, since the device thread may still be appending.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

    bool canDisconnect = false;
    static inline std::atomic<int> destroyed{0};

private:
    // Each recorded step also overwrites m_inUse with the value it is given.
    void Record(const char* name, bool inUse)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(name);
        m_threads.push_back(std::this_thread::get_id());
        m_inUse = inUse;
    }

    bool m_initializes;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::thread::id> m_threads;
};

class CountingListener : public DM::ISignalListChangeListener {
public:
    void OnSignalListChanged() override { ++calls; }
    std::atomic<int> calls{0};
};

TEST(DeviceCommandTest, CommandsRunOnTheDeviceThreadInPostingOrder)
{
    RecordingDevice device(DeviceCreateInfo{});
    device.GetThread().SetOwner(&device);
    ASSERT_TRUE(device.GetThread().Start());

    EXPECT_TRUE(device.ConnectAsync());
    EXPECT_TRUE(device.PrepareAsync());
    EXPECT_TRUE(device.StartRecordingAsync());
    EXPECT_TRUE(device.StopRecordingAsync());
    // Connect left the device in use: the waiting caller learns it through the flag.
    CManualResetEvent done;
    bool stillInUse = false;
    auto* disconnect = new CCmdDisconnectDevice(&device, &done, &stillInUse);
    ASSERT_TRUE(device.GetThread().PostCommand(disconnect));
    // The done event is set only after the disconnect command has run. The commands run in order,
    // so by then the four earlier ones have run too.
    ASSERT_TRUE(done.WaitFor(10000));
    // Disconnect's Record cleared the flag, and the command copies the device's in-use state into
    // stillInUse.
    EXPECT_FALSE(stillInUse) << "Disconnect cleared the in-use flag";
    device.GetThread().Stop(10000);

    const std::vector<std::string> expected = {"OnThreadStart", "OnBeforeStop", "Connect",    "Prepare",
                                               "StartRecording", "StopRecording", "Disconnect", "OnThreadExit"};
    // OnBeforeStop runs on the caller's thread, so it may come before or after
    // the first commands; compare the thread's own sequence.
    std::vector<std::string> onThread;
    const auto calls = device.Calls();
    const auto threads = device.Threads();
    // Separates the calls by thread: OnBeforeStop must be on this thread, and every other call on
    // the device thread.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == "OnBeforeStop")
            EXPECT_EQ(threads[i], std::this_thread::get_id());
        else {
            EXPECT_NE(threads[i], std::this_thread::get_id()) << calls[i];
            onThread.push_back(calls[i]);
        }
    }
    EXPECT_EQ(onThread, (std::vector<std::string>{"OnThreadStart", "Connect", "Prepare", "StartRecording",
                                                  "StopRecording", "Disconnect", "OnThreadExit"}));
    // With eight expected names, this also proves that OnBeforeStop ran exactly once.
    EXPECT_EQ(calls.size(), expected.size());
}

TEST(DeviceCommandTest, DisconnectReportsADeviceStillInUse)
{
    class StubbornDevice : public RecordingDevice {
    public:
        using RecordingDevice::RecordingDevice;
        // This Disconnect leaves the device in use, so the command must report true.
        void Disconnect() override { SetInUse(true); }
    } device{DeviceCreateInfo{}};
    CManualResetEvent done;
    bool stillInUse = false;
    // Execute runs the command at once on this thread, with no device thread involved.
    CCmdDisconnectDevice(&device, &done, &stillInUse).Execute();
    EXPECT_TRUE(stillInUse);
    EXPECT_TRUE(done.IsSet());
    // Without event and flag it only disconnects.
    CCmdDisconnectDevice(&device).Execute();
    EXPECT_TRUE(device.IsInUse());
}

TEST(DeviceCommandTest, FrontsOfAThreadThatNeverRanAnswerFalseAndRunNothing)
{
    RecordingDevice device(DeviceCreateInfo{});
    // No thread was started, so every front answers false and only the caller-side OnBeforeStop is
    // recorded.
    EXPECT_FALSE(device.ConnectAsync());
    EXPECT_FALSE(device.DisconnectAsync());
    EXPECT_FALSE(device.StopRecordingAsync());
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"OnBeforeStop"}))
        << "only the caller-side step ran; the unposted commands were deleted unrun (ASan checks the leak)";
}

TEST(DeviceCommandTest, ShutdownOfADeviceWithoutThreadDeletesIt)
{
    const int before = RecordingDevice::destroyed;
    (new RecordingDevice(DeviceCreateInfo{}))->Shutdown();
    EXPECT_EQ(RecordingDevice::destroyed, before + 1);
}

class DeviceManagerTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ASSERT_EQ(trace.Open(Path("d.kvtrace"), true, false), 0u);
    }

    DM::CSharedTraceFile trace;
    DeviceCreateInfo creationTemplate;
    CountingListener listener;
};

TEST_F(DeviceManagerTest, NamesAreMadeUniqueAndTheSeventeenthSourceIsRefused)
{
    CDeviceManager manager(&trace, &creationTemplate, &listener);
    std::vector<std::wstring> names;
    // The results show how names are made unique. The second "x" becomes "x (2)". "  x\t" also
    // becomes "x (3)", so surrounding blanks are ignored. "X" is kept, so case counts. "x (2)" is
    // already taken and becomes "x (4)".
    for (const wchar_t* name : {L"x", L"x", L"  x\t", L"X", L"x (2)"}) {
        CDevice* device = manager.AddDevice(name, L"Type", 3);
        ASSERT_NE(device, nullptr);
        manager.AttachDevice(device);
        names.push_back(device->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"x", L"x (2)", L"x (3)", L"X", L"x (4)"}));
    // One notification for each AttachDevice of a newly added source.
    EXPECT_EQ(listener.calls, 5) << "every attached source is reported at once";

    // Indices 5 to 15 add eleven sources to the first five, sixteen in all. The seventeenth
    // AddDevice answers nullptr and creates no source.
    for (int i = 5; i < 16; ++i) {
        CDevice* device = manager.AddDevice(L"s" + std::to_wstring(i), L"Type", 3);
        ASSERT_NE(device, nullptr) << i;
        manager.AttachDevice(device);
    }
    EXPECT_EQ(manager.AddDevice(L"extra", L"Type", 3), nullptr);
    int sources = 0;
    for (uint32_t slot = 0; slot < trace.GetTrace()->GetSourceSlotCount(); ++slot)
        sources += trace.GetTrace()->GetSource(slot) != nullptr;
    EXPECT_EQ(sources, 16) << "the refused source was not created";
    EXPECT_EQ(manager.GetDevicesByType(3).size(), 16u);
    EXPECT_TRUE(manager.GetDevicesByType(4).empty());
}

TEST_F(DeviceManagerTest, AttachKeepsOneEntryAndHandsBackTheReplacementOfAFailedDevice)
{
    CDeviceManager manager(&trace, &creationTemplate, &listener);
    CDevice* first = manager.AddDevice(L"a", L"Type", 1);
    ASSERT_NE(first, nullptr);
    // A second attach of the same device answers 0 again and adds no second entry.
    EXPECT_EQ(manager.AttachDevice(first), 0);
    EXPECT_EQ(manager.AttachDevice(first), 0);
    EXPECT_EQ(manager.GetDevices().size(), 1u);

    // A module's device that fails to initialise gives way to an empty one.
    DM::Source* source = nullptr;
    ASSERT_EQ(trace.GetTrace()->AddSource(source, L"b", L"Type", 1), 0u);
    DeviceCreateInfo record = creationTemplate;
    record.source = new DM::SourceRef(source);
    CDevice* device = new RecordingDevice(record, false);
    const int destroyed = RecordingDevice::destroyed;
    // A failing Initialize makes AttachDevice answer 1 and delete the device. It writes the empty
    // replacement back through the caller's variable, which then sits at index 1 and keeps the
    // source.
    EXPECT_EQ(manager.AttachDevice(device), 1);
    EXPECT_EQ(RecordingDevice::destroyed, destroyed + 1);
    ASSERT_EQ(manager.GetDevices().size(), 2u);
    EXPECT_EQ(device, manager.GetDevices()[1]) << "the caller holds the replacement, not the deleted device";
    EXPECT_EQ(device->GetSource(), source);
    EXPECT_EQ(manager.FindDeviceBySource(source), device);
    EXPECT_EQ(manager.FindDeviceBySource(nullptr), nullptr);
}

TEST_F(DeviceManagerTest, SourcesInUseListTheirNamesAndWhetherAllMayDisconnect)
{
    CDeviceManager manager(&trace, &creationTemplate, &listener);
    // Starts from a stale value to show that the call overwrites names. With no devices it answers
    // an empty list and allows disconnecting.
    std::wstring names = L"stale";
    bool canDisconnect = false;
    manager.GetSourcesInUse(names, canDisconnect);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(canDisconnect);

    std::vector<RecordingDevice*> devices;
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        DM::Source* source = nullptr;
        ASSERT_EQ(trace.GetTrace()->AddSource(source, name, L"Type", 1), 0u);
        DeviceCreateInfo record = creationTemplate;
        record.source = new DM::SourceRef(source);
        CDevice* device = new RecordingDevice(record);
        manager.AttachDevice(device);
        devices.push_back(static_cast<RecordingDevice*>(device));
    }
    devices[0]->SetInUse(true);
    devices[0]->canDisconnect = true;
    devices[2]->SetInUse(true);
    devices[2]->canDisconnect = true;
    manager.GetSourcesInUse(names, canDisconnect);
    // Names are joined with a newline in attach order. Disconnecting is allowed only while every
    // device in use allows it; b is not in use, so its false setting does not count.
    EXPECT_EQ(names, L"a\nc");
    EXPECT_TRUE(canDisconnect);
    devices[2]->canDisconnect = false;
    manager.GetSourcesInUse(names, canDisconnect);
    EXPECT_FALSE(canDisconnect);
}

TEST_F(DeviceManagerTest, LoadingGivesEverySourceAnEmptyDeviceSortedByName)
{
    ASSERT_EQ(trace.Close(), 0u);
    app_test::WriteTrace(Path("l.kvtrace"), {{L"beta", {}}, {L"Alpha", {{1, 2}}}, {L"alpha", {}}, {L"Gamma", {}}});
    for (const bool readOnly : {false, true}) {
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(Path("l.kvtrace"), false, readOnly), 0u);
        CDeviceManager manager(&file, &creationTemplate, &listener);
        manager.LoadDevices();
        ASSERT_EQ(manager.GetDevices().size(), 4u);
        std::vector<std::wstring> names;
        for (CDevice* device : manager.GetDevices()) {
            names.push_back(device->GetName());
            EXPECT_NE(dynamic_cast<CDeviceVoidImpl*>(device), nullptr);
            EXPECT_TRUE(device->Initialize());
            EXPECT_FALSE(device->IsRecording());
            // Loaded devices are CDeviceVoidImpl: they initialise, are not recording, and refuse
            // ConnectAsync because no thread runs.
            EXPECT_FALSE(device->ConnectAsync());
        }
        // Only the tails are compared, so "Alpha" and "alpha" may come in either order. Gamma
        // following beta shows that the sort ignores case.
        EXPECT_EQ(names[0].substr(1), L"lpha");
        EXPECT_EQ(names[1].substr(1), L"lpha");
        EXPECT_EQ(names[2], L"beta");
        EXPECT_EQ(names[3], L"Gamma");
        EXPECT_FALSE(manager.IsAnyRecording());
    }
    // LoadDevices registers the devices without notifying the listener.
    EXPECT_EQ(listener.calls, 0) << "loading registers without telling";
}

TEST_F(DeviceManagerTest, DeletingADeviceKeepsTheStoredSource)
{
    {
        CDeviceManager manager(&trace, &creationTemplate, &listener);
        CDevice* device = manager.AddDevice(L"kept", L"Type", 1);
        ASSERT_NE(device, nullptr);
        manager.AttachDevice(device);
    }
    // The manager is gone at the end of the block, yet its source stays in the trace under its
    // name.
    ASSERT_NE(trace.GetTrace()->GetSource(0), nullptr);
    EXPECT_EQ(trace.GetTrace()->GetSource(0)->GetName(), L"kept");
}

} // namespace
