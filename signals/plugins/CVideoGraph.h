#pragma once
// The plug-in of VIDEO signals: a small black triangle under the row at each
// sample and, where there is room, a thumbnail of that sample's frame in a
// grey bevelled frame. Frames come from the plug-in's own grabber; while it
// works, DrawChunk answers 0 and the graph job draws the chunk again later,
// going on where it stopped.

#include "signals/CSignalTypePlugin.h"
#include "signals/VideoFrameGrabber.h"

#include <cstdint>

class CIntProperty;
class CPropertyGroup;

namespace plugins {

class CVideoGraph : public CSignalTypePlugin {
public:
    static constexpr std::int32_t DefaultHeight = 150;
    static constexpr std::int32_t MinHeight = 50;
    static constexpr std::int32_t MaxHeight = 400;
    // A sample: the 1-based file number, then the frame's time in seconds.
    static constexpr int SampleSize = 10;

    explicit CVideoGraph(unsigned grabberStopTimeoutMs = VideoFrameGrabber::StopTimeoutMs);

    CPropertyTree* GetPropertyTree() override;
    CIntProperty* GetHeightProperty() override;
    std::int32_t GetMinHeight() override;
    std::int32_t GetMaxHeight() override;
    void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                            bool compact, int rowIndex, const std::wstring& documentPath,
                            CXmlArchive* extraSettings) override;
    int DrawChunk(plat::DC& dc, void* context, int pass, const void* data, std::size_t dataSize,
                  const std::int64_t* times, int count) override;
    void FreeDrawContext(void* context) override;
    void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                     const std::uint32_t* lengths, const std::uint32_t* offsets) override;
    void UpdateStates() override;
    void SaveSettings(CXmlArchive& writer) override;
    void LoadSettings(CXmlArchive& reader) override;

    const VideoFrameGrabber& GetGrabber() const { return m_grabber; }

    struct DrawContext;

private:
    // False when the drawing must wait for the grabber.
    bool DrawPendingSample(plat::DC& dc, DrawContext& context);

    VideoFrameGrabber m_grabber;
    CIntProperty* m_height;
    CPropertyGroup* m_display;
};

} // namespace plugins
