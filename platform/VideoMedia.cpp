/*
 * Backs the Windows media entry points with Qt Multimedia: start-up succeeds only when Qt reports
 * decoding of MPEG-4 files and H.264 video, shutdown does nothing, and the reader factory opens a
 * QtVideoFrameReader. The same check feeds the text that explains a failure, naming the
 * QT_MEDIA_BACKEND setting.
 */
#include "platform/VideoMedia.h"

#include "platform/qt/QtVideoFrameReader.h"

#include <QCoreApplication>
#include <QMediaFormat>

namespace plat {

namespace {

bool DecodesMpeg4H264()
{
    // Without an application object no decoder is claimed.
    if (QCoreApplication::instance() == nullptr)
        return false;
    QMediaFormat format; // its queries are not const in Qt 6.4
    return format.supportedFileFormats(QMediaFormat::Decode).contains(QMediaFormat::MPEG4) &&
           format.supportedVideoCodecs(QMediaFormat::Decode).contains(QMediaFormat::VideoCodec::H264);
}

} // namespace

HRESULT MFStartup(DWORD, DWORD) { return DecodesMpeg4H264() ? S_OK : E_FAIL; }

HRESULT MFShutdown() { return S_OK; }

HRESULT MFCreateSourceReaderFromURL(const wchar_t* url, std::unique_ptr<IVideoFrameReader>* reader)
{
    if (url == nullptr || reader == nullptr)
        return E_POINTER;
    // Cleared first, so every later failure leaves the caller without a reader.
    reader->reset();
    if (QCoreApplication::instance() == nullptr)
        return E_UNEXPECTED;
    auto made = std::make_unique<QtVideoFrameReader>();
    const HRESULT hr = made->Open(QString::fromStdWString(url));
    if (hr < 0)
        return hr;
    *reader = std::move(made);
    return S_OK;
}

std::wstring GetVideoBackendProblem()
{
    if (DecodesMpeg4H264())
        return {};
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    return L"The toolbox \"Video\" needs a Qt Multimedia backend that decodes MPEG-4 video with H.264 "
           L"(QT_MEDIA_BACKEND=ffmpeg; now: " +
           (backend.isEmpty() ? std::wstring(L"not set") : QString::fromLocal8Bit(backend).toStdWString()) + L").";
}

} // namespace plat
