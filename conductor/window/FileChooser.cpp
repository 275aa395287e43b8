// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/FileChooser.h"

#include "common/Utf8Text.h"
#include "testlogic/SafeFileName.h"

#include <QDir>
#include <QFileDialog>

namespace conductor {

FileChooser FileChooser::dialogs() {
    return {
        [](QWidget* parent, const QString& title, const QString& proposed, const QString& filters,
           QString* chosenFilter) {
            return QFileDialog::getSaveFileName(parent, title, proposed, filters, chosenFilter);
        },
        [](QWidget* parent, const QString& proposed) {
            QFileDialog dialog(parent, QStringLiteral("Открыть журнал"), proposed,
                               QStringLiteral("Журнал (*.sqlite);;Все файлы (*)"));
            dialog.setObjectName(QStringLiteral("journalFileDialog"));
            // A journal that is there is opened, a new name is where one is created: the name need not exist.
            // The platform's own open dialogs take no new name, so the dialog is Qt's, with its texts ours.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
            dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
            dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
            dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
            dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
        [](QWidget* parent, const QString& title, const QString& filters) {
            return QFileDialog::getOpenFileName(parent, title, QDir::homePath(), filters);
        },
    };
}

QString proposedInHome(const QString& name, const QString& extension) {
    return QDir::home().filePath(fromUtf8(belbin::safeFileName(name.toStdString())) + extension);
}

} // namespace conductor
