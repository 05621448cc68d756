// A 1600-pixel VIDEO row with 150-pixel thumbnails drawn as the graph job
// draws it (a chunk answered 0 is drawn again), beside the same frames
// decoded alone through the frame reader. The ratio shows what the grabber's
// worker, its hand-over and the drawing add to the decoding itself.

#include "PluginBenchSupport.h"
#include "MeanTimeReporter.h"
#include "TargetRatio.h"

#include "core/CXmlArchive.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/VideoMedia.h"
#include "signals/plugins/CVideoGraph.h"
#include "tools/SourceDir.h"
#include "ui/gfx/GraphEx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRowWidth = 1600;
constexpr int kRowHeight = 150;
constexpr int kSamples = 16;
constexpr double kScale = 1e-7; // 100 pixels per second: a sample each 100 pixels
std::filesystem::path g_film;

// The sample of second i names the film at 0.4 × i s; thumbnails (192 wide)
// go to every second sample.
struct Row {
    std::vector<BYTE> data;
    std::vector<std::int64_t> times;
    Row()
    {
        for (int i = 0; i < kSamples; ++i) {
            const std::uint16_t file = 1;
            const double seconds = 0.4 * i;
            data.resize(data.size() + 10);
            std::memcpy(data.data() + i * 10, &file, 2);
            std::memcpy(data.data() + i * 10 + 2, &seconds, 8);
            times.push_back(std::int64_t(i) * 1000000000);
        }
        times.push_back(std::int64_t(kSamples) * 1000000000);
    }
};

void BM_DrawRow(benchmark::State& state)
{
    const Row row;
    const std::string list = "<VideoFileList><File>" + g_film.filename().string() + "</File></VideoFileList>";
    const std::wstring trace = (g_film.parent_path() / "bench.kvtrace").wstring();
    plat::Bitmap bitmap(kRowWidth, kRowHeight);
    plat::DC dc(bitmap);
    const RECT rect{0, 0, kRowWidth, kRowHeight};
    int thumbnails = 0;
    // The plug-in lives with its signal; each drawing job makes a context.
    plugins::CVideoGraph plugin;
    for (auto _ : state) {
        CXmlArchive settings = CXmlArchive::FromText(list.c_str(), true);
        void* context = plugin.CreateDrawContext(dc, rect, 0, 0, kScale, false, 0, trace, &settings);
        const std::int64_t none[1] = {0};
        int answer = 0;
        // In the program the row is drawn on a background thread while the
        // UI thread runs its events; here both happen on this thread.
        while ((answer = plugin.DrawChunk(dc, context, 0, row.data.data(), row.data.size(), row.times.data(),
                                          kSamples)) == 0)
            plat::PumpMessages();
        answer = plugin.DrawChunk(dc, context, 0, nullptr, 0, none, 0);
        plugin.FreeDrawContext(context);
        benchmark::DoNotOptimize(answer);
    }
    for (int x = 4; x < kRowWidth; x += 200)
        thumbnails += bitmap.GetPixel(x + 50, 70) != bitmap.GetPixel(x - 2, 70);
    state.counters["thumbnails"] = thumbnails;
}

void BM_DecodeAlone(benchmark::State& state)
{
    std::unique_ptr<plat::IVideoFrameReader> reader;
    if (GraphEx_MFCreateSourceReaderFromURL(g_film.wstring().c_str(), &reader) < 0) {
        state.SkipWithError("the film does not open");
        return;
    }
    plat::VideoSample sample;
    reader->ReadSample(&sample);
    for (auto _ : state) {
        for (int i = 0; i < kSamples; i += 2) {
            const std::int64_t target = std::int64_t(i) * 4000000;
            reader->SetPosition(target);
            while (reader->ReadSample(&sample) == S_OK && sample.time < target) {
            }
            benchmark::DoNotOptimize(sample.pixels.data());
        }
    }
}

BENCHMARK(BM_DrawRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public MeanTimeReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double row = TimeOf("BM_DrawRow/min_time:2.000");
        const double alone = TimeOf("BM_DecodeAlone/min_time:2.000");
        if (row > 0 && alone > 0) {
            std::printf("\nrow %.1f ms, frames decoded alone %.1f ms\n", row * 1e3, alone * 1e3);
            PrintTargetRatio("video row / frames decoded alone", row / alone, RatioBound::AtMost, 1.5);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    StartPluginDrawing(argc, argv);
    if (!IsMediaFoundationAvailable()) {
        std::printf("video_bench: %ls\n", plat::GetVideoBackendProblem().c_str());
        return 0;
    }
    g_film = std::filesystem::temp_directory_path() / "kelvora-video-bench" / "film.mp4";
    std::filesystem::create_directories(g_film.parent_path());
    const std::string command = std::string("'") + KvSourceDir() + "/tools/make-test-video' '" + g_film.string() +
                                "' 8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::printf("video_bench: tools/make-test-video could not write a film (is ffmpeg installed?)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GraphEx_Exit();
    return 0;
}
