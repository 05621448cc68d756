/*
 * Tests the platform primitives: DM::File's exclusive and shared opens, error codes, short reads
 * and truncation; path normalising; DM::CriticalSection's recursive ownership; and
 * DM::PosixThread's start, join and id. Each fixture test works in its own scratch folder, which
 * is removed afterwards.
 */
#include "dm/CriticalSection.h"
#include "dm/File.h"
#include "dm/LongPath.h"
#include "dm/PosixThread.h"
#include "../core/ScratchDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeScratchDir("dm-primitives");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(PrimitivesTest, WriterExcludesEveryoneReadersShare)
{
    const fs::path path = m_dir / "a.bin";
    DM::File writer;
    ASSERT_TRUE(writer.Open(path, true, false));
    writer.Write("abcdef", 6);

    DM::File other;
    DM::FileError error;
    // While a writer holds the file, every other open fails with code 10, whether or not it asks
    // to share.
    EXPECT_FALSE(other.Open(path, false, false, &error));
    EXPECT_EQ(error.code, 10);
    EXPECT_FALSE(other.Open(path, false, true, &error));
    EXPECT_EQ(error.code, 10);
    // Replacing a file another writer holds must not cut it.
    EXPECT_FALSE(other.Open(path, true, false, &error));
    EXPECT_EQ(writer.GetLength(), 6u);
    writer.Close();
    writer.Close();  // closing twice does nothing

    DM::File reader1, reader2;
    ASSERT_TRUE(reader1.Open(path, false, true));
    ASSERT_TRUE(reader2.Open(path, false, true));
    // Sharing readers still keep out an open that does not share.
    EXPECT_FALSE(other.Open(path, false, false, &error));
    EXPECT_EQ(error.code, 10);
    EXPECT_FALSE(error.message.empty());
}

TEST_F(PrimitivesTest, MissingFileAndShortReads)
{
    DM::File file;
    DM::FileError error;
    EXPECT_FALSE(file.Open(m_dir / "missing", false, false, &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_FALSE(file.IsOpen());

    ASSERT_TRUE(file.Open(m_dir / "b.bin", true, false));
    file.Write("0123456789", 10);
    char buffer[8];
    file.Seek(6);
    // Seeking to 6 in ten bytes leaves 4 to read. The next read, at the end, gives 0 and leaves
    // the position at 10.
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.GetPosition(), 10u);
    // Cutting the file below the position pulls the position back to the new end.
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    EXPECT_EQ(file.GetPosition(), 3u);
}

TEST_F(PrimitivesTest, FullPathIsAbsoluteAndNormal)
{
    const fs::path full = DM::MakeFullPath("x/./y/../z.kvtrace");
    EXPECT_TRUE(full.is_absolute());
    // The dot is dropped and y/.. cancels, which leaves the current folder joined with
    // x/z.kvtrace.
    EXPECT_EQ(full, (fs::current_path() / "x/z.kvtrace").lexically_normal());
    EXPECT_EQ(DM::MakeLongPath("/a//b/../c"), fs::path("/a/c"));
}

TEST(CriticalSectionTest, RecursiveForItsOwnerOnly)
{
    DM::CriticalSection lock;
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
    lock.Lock();
    lock.Lock();
    EXPECT_TRUE(lock.IsOwnedByCurrentThread());
    std::atomic<bool> otherOwns{true};
    // The flag starts true, so the other thread must store false for the check to pass.
    std::thread([&] { otherOwns = lock.IsOwnedByCurrentThread(); }).join();
    EXPECT_FALSE(otherOwns);
    // Each Lock needs its own Unlock, so ownership ends only after the second one.
    lock.Unlock();
    EXPECT_TRUE(lock.IsOwnedByCurrentThread());
    lock.Unlock();
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
}

TEST(PosixThreadTest, RunsRoutineAndAnswersItsExitCode)
{
    struct Shared {
        std::atomic<std::uint32_t> id{0};
    } shared;
    auto routine = [](void* parameter) -> std::uint32_t {
        static_cast<Shared*>(parameter)->id = static_cast<std::uint32_t>(::gettid());
        return 42;
    };
    // Join returns the routine's result, and GetId equals the kernel thread id the routine
    // recorded. A third argument of 7 gives an empty result.
    auto thread = DM::PosixThread::Create(routine, &shared, 2);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->Join(), 42u);
    EXPECT_EQ(thread->GetId(), shared.id.load());
    EXPECT_NE(thread->GetId(), static_cast<std::uint32_t>(::gettid()));
    EXPECT_FALSE(DM::PosixThread::Create(routine, &shared, 7));
}

} // namespace
