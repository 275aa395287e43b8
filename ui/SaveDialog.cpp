// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SaveDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

namespace {

// Qt's own provider guesses the type of a file with an unknown name from its first bytes, in the thread
// that draws the dialog: a file that never answers a read (/proc/kmsg) froze the program for good.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return icon(Drive);
        }
        return icon(info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::type(info); // folders, links and devices are told apart without reading
        }
        const QMimeType byName = mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return byName.comment().isEmpty() ? byName.name() : byName.comment();
    }

private:
    QMimeDatabase mimeTypes_;
};

} // namespace

QString askSaveFileName(QWidget* parent, const QString& title, const QString& proposed) {
    NameOnlyIconProvider icons; // outlives the dialog's file list
    QFileDialog dialog(parent, title, proposed);
    // Set before the event loop runs: the list learns the types of the files it shows from there on.
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
