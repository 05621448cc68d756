/*
 * Runs a single-instance hand-over over a local socket. Listen first probes the name and gives up
 * if another listener answers, then removes any leftover socket file and serves under the name.
 * Each accepted connection gathers bytes until the 12-byte header and its payload are complete,
 * delivers them to the target window as a synchronous WM_COPYDATA, and hangs up. Send builds the
 * same message, writes it and waits for that hang-up.
 */
#include "platform/InstanceChannel.h"

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"
#include "platform/qt/Convert.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace plat {

namespace {

// For example, data word 0x2A with a 3-byte payload is sent as 2A followed by seven 00 bytes, then
// 03 00 00 00, then the payload from offset 12.
constexpr int kHeaderSize = 12; // data word (8 bytes) and payload size (4), little-endian
constexpr int kTimeoutMs = 2000;

// Bytes are folded from the highest offset down, so the first byte is the lowest: bytes 34 12 at
// the offset with count 2 give 0x1234.
std::uint64_t ReadLittleEndian(const QByteArray& bytes, int offset, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The socket lives in the user's runtime folder, else in the temporary folder
// under a name that carries the user id, so users never meet each other's.
QString SocketPath(const std::wstring& name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(ToQString(name));
    return QDir(QDir::tempPath()).filePath(ToQString(name) + QStringLiteral(".%1").arg(::getuid()));
}

} // namespace

struct InstanceChannel::Impl {
    std::unique_ptr<QLocalServer> server;
    Wnd* target = nullptr;

    void Receive(QLocalSocket* socket)
    {
        // The buffer is shared by the lambda's copies and outlives each readyRead, because the
        // header and the payload may arrive across several reads.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() < kHeaderSize)
                return;
            const auto size = DWORD(ReadLittleEndian(*buffer, 8, 4));
            // The claimed size is checked before any payload is waited for, so an oversize claim
            // aborts the connection at once.
            if (size > kMaxPayload) {
                socket->abort();
                return;
            }
            // While incomplete, the handler waits for the next readyRead; bytes past header plus
            // size are ignored.
            if (buffer->size() < kHeaderSize + qsizetype(size))
                return;
            COPYDATASTRUCT data;
            data.dwData = std::uintptr_t(ReadLittleEndian(*buffer, 0, 8));
            data.cbData = size;
            // lpData points into the buffer, so it is valid only during the SendMessage call; an
            // empty payload gives null.
            data.lpData = size > 0 ? buffer->constData() + kHeaderSize : nullptr;
            if (target != nullptr)
                target->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
            // Hanging up is Send's signal that the request was handled; the disconnected
            // connection below then deletes the socket later.
            socket->disconnectFromServer();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
};

InstanceChannel::InstanceChannel() : m_impl(std::make_unique<Impl>()) {}

InstanceChannel::~InstanceChannel() { Close(); }

bool InstanceChannel::Listen(const std::wstring& name, Wnd* target)
{
    InitUi();
    Close();
    {
        // The probe socket is closed at the end of this scope, before removeServer deletes the
        // file.
        QLocalSocket probe;
        probe.connectToServer(SocketPath(name));
        if (probe.waitForConnected(200))
            return false;
    }
    // A socket file left by an instance that crashed would block the name.
    QLocalServer::removeServer(SocketPath(name));
    auto server = std::make_unique<QLocalServer>();
    // UserAccessOption limits connections to the current user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(SocketPath(name)))
        return false;
    m_impl->target = target;
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
        // The loop takes every pending connection, since one signal may stand for several.
        while (QLocalSocket* socket = raw->nextPendingConnection())
            m_impl->Receive(socket);
    });
    m_impl->server = std::move(server);
    return true;
}

void InstanceChannel::Close()
{
    if (m_impl->server != nullptr)
        m_impl->server->close();
    m_impl->server.reset();
    // After Close, no message reaches the former target.
    m_impl->target = nullptr;
}

bool InstanceChannel::Send(const std::wstring& name, std::uintptr_t dataWord, const std::vector<BYTE>& payload)
{
    // Oversized payloads are refused before connecting, since the receiver would abort them
    // anyway.
    if (payload.size() > kMaxPayload)
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath(name));
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    QByteArray message;
    for (int i = 0; i < 8; ++i)
        message.append(char((std::uint64_t(dataWord) >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        message.append(char((payload.size() >> (8 * i)) & 0xFF));
    message.append(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // The receiver hangs up once it has handled the request.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(kTimeoutMs);
    return true;
}

} // namespace plat
