/*
 * Starts programs, opens documents and addresses, and shows the busy cursor. ShellExecute picks
 * one of three routes from the text: a URL goes to the desktop, an executable regular file is
 * started as a detached process, and any other existing path goes to the desktop's default
 * handler. WaitCursor pairs Qt's override-cursor push with a single pop.
 */
#include "platform/Shell.h"

#include "platform/MessageLoop.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace plat {

int ShellExecute(const std::wstring& file, const std::wstring& parameters, const std::filesystem::path& directory,
                 int)
{
    const QString text = QString::fromStdWString(file);
    if (text.contains(QStringLiteral("://")) || text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return QDesktopServices::openUrl(QUrl(text)) ? 0 : ENOEXEC;

    std::filesystem::path path(file);
    // A relative name is resolved against the directory, so "run.sh" with "/tmp" becomes
    // "/tmp/run.sh"; an absolute name ignores the directory.
    if (path.is_relative() && !directory.empty())
        path = directory / path;
    std::error_code error;
    // The error_code overload reports an unreadable path as not existing instead of throwing, so
    // that case also answers ENOENT.
    if (file.empty() || !std::filesystem::exists(path, error))
        return ENOENT;

    const QString program = QString::fromStdString(path.string());
    // Both checks are needed: a directory can carry the execute bit as well, and without
    // is_regular_file it would be started rather than opened.
    if (std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0) {
        const QString workingDirectory = QString::fromStdString(directory.string());
        return QProcess::startDetached(program, QProcess::splitCommand(QString::fromStdWString(parameters)),
                                       workingDirectory)
            ? 0
            : ENOEXEC;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(program)) ? 0 : ENOEXEC;
}

WaitCursor::WaitCursor()
{
    // The cursor is pushed only on the UI thread of a running UI, and m_shown records the push so
    // that the destructor pops exactly once.
    if (IsUiInitialized() && IsUiThread()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace plat
