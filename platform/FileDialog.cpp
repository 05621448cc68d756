/*
 * Runs file-open, file-save and folder dialogs, either through a replaceable handler or through
 * Qt's QFileDialog. Each run first gives up at once when the program is ending unattended. It then
 * calls the installed handler if one is set, and only otherwise calls InitUi and builds a real
 * dialog. The handlers live in function-local statics; each setter swaps a new one in and returns
 * the previous one, so the caller can put it back later. Filter indices are one-based on both
 * sides.
 */
#include "platform/FileDialog.h"

#include "platform/MessageLoop.h"
#include "platform/qt/ActivationReturn.h"
#include "platform/qt/WndImpl.h"

#include <QFileDialog>
#include <QStringList>

namespace plat {

namespace {

FileDialogHandler& FileHandler()
{
    static FileDialogHandler handler;
    return handler;
}

FolderDialogHandler& FolderHandler()
{
    static FolderDialogHandler handler;
    return handler;
}

QWidget* ParentWidget(Wnd* parent)
{
    return parent && ImplOf(*parent) ? ImplOf(*parent)->widget.data() : nullptr;
}

// QString::fromStdString reads the path's narrow string as UTF-8.
QString ToQ(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// "Name (*.a *.b)" as the Qt dialog reads a filter.
QString NameFilter(const FileFilter& filter)
{
    // Patterns are split on ';' and trimmed, so name "Text" with pattern "*.txt; *.log" becomes
    // "Text (*.txt *.log)".
    QStringList patterns = QString::fromStdWString(filter.pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        pattern = pattern.trimmed();
    return QString::fromStdWString(filter.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
        + QLatin1Char(')');
}

} // namespace

FileDialogResult RunFileDialog(const FileDialogRequest& request)
{
    // Nobody would choose: the program ends.
    if (IsEndingUnattended())
        return {};
    if (FileHandler())
        return FileHandler()(request);

    InitUi();
    QFileDialog dialog(ParentWidget(request.parent), QString::fromStdWString(request.title), ToQ(request.initialFolder));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                    : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    if (request.save && !request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << NameFilter(filter);
    dialog.setNameFilters(filters);
    // The requested index is one-based; an index outside the list leaves Qt's own default filter
    // chosen.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdWString(request.defaultExt));
    if (!request.fileName.empty())
        dialog.selectFile(ToQ(request.fileName));

    FileDialogResult result;
    const ActivationReturn back(ParentWidget(request.parent));
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    for (const QString& file : dialog.selectedFiles())
        result.files.emplace_back(file.toStdString());
    // indexOf gives -1 for a filter it does not find, which becomes 0 and is then raised to 1.
    result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (result.filterIndex < 1)
        result.filterIndex = 1;
    return result;
}

bool RunFolderDialog(Wnd* parent, const std::filesystem::path& start, std::filesystem::path& chosen)
{
    if (IsEndingUnattended())
        return false;
    if (FolderHandler())
        return FolderHandler()(start, chosen);

    InitUi();
    const QString folder = QFileDialog::getExistingDirectory(ParentWidget(parent), QString(), ToQ(start),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return false;
    // The folder is converted back to UTF-8 bytes before it becomes a path.
    chosen = folder.toStdString();
    return true;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    // After the swap, handler holds the previous handler, which is returned so it can be restored.
    std::swap(FileHandler(), handler);
    return handler;
}

FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler)
{
    std::swap(FolderHandler(), handler);
    return handler;
}

} // namespace plat
