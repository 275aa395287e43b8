#include "FileChooser.h"

#include <QFileDialog>

namespace conductor {

FileChooser FileChooser::dialogs() {
    return {
        [](QWidget* parent, const QString& title, const QString& proposed, const QString& filters,
           QString* chosenFilter) {
            return QFileDialog::getSaveFileName(parent, title, proposed, filters, chosenFilter);
        },
        [](QWidget* parent, const QString& proposed) {
            // A journal that is there is opened, a new name is where one is created: no question on either.
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Журнал результатов"), proposed,
                                                QStringLiteral("Журнал (*.sqlite);;Все файлы (*)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        },
    };
}

} // namespace conductor
