// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a journal of many tests (made by journal_filler), timed by hand: not a test.
//   QT_QPA_PLATFORM=offscreen window_benchmark JOURNAL PASSPHRASE
// Prints the time from the passphrase's derivation done to the filled table shown, and the time each key of
// a typed filter takes.

#include "JournalReader.h"
#include "JournalWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_benchmark JOURNAL PASSPHRASE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray passphrase(argv[2]);

    QElapsedTimer derivation;
    derivation.start();
    journal::JournalReader::open(path, passphrase);
    const qint64 derivationMs = derivation.elapsed();

    conductor::JournalWindow window;
    window.show();
    QElapsedTimer opening;
    // The dialog is answered at once; the derivation it runs is measured above and taken off.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &window, [&] {
        if (auto* field = QApplication::activeModalWidget()
                              ? QApplication::activeModalWidget()->findChild<QLineEdit*>("passphraseField")
                              : nullptr) {
            answer.stop();
            field->setText(QString::fromUtf8(passphrase));
            opening.start();
            QTest::keyClick(field, Qt::Key_Return);
        }
    });
    answer.start(5);
    window.openJournal(path);
    auto* table = window.findChild<QTableView*>("testTable");
    table->viewport()->repaint();
    QApplication::processEvents();
    const qint64 openMs = opening.elapsed() - derivationMs;
    std::printf("tests: %d\nderivation: %lld ms\nopen and fill after the derivation: %lld ms\n",
                table->model()->rowCount(), derivationMs, openMs);

    auto* filter = window.findChild<QLineEdit*>("filterField");
    filter->setFocus();
    std::vector<qint64> keys;
    for (const QChar ch : QStringLiteral("К-0123")) {
        QElapsedTimer key;
        key.start();
        QTest::sendKeyEvent(QTest::Click, filter, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        table->viewport()->repaint();
        QApplication::processEvents();
        keys.push_back(key.nsecsElapsed() / 1000);
        std::printf("key '%s': %.1f ms, %d rows\n", QString(ch).toUtf8().constData(), keys.back() / 1000.0,
                    table->model()->rowCount());
    }
    std::printf("slowest key: %.1f ms\n", *std::max_element(keys.begin(), keys.end()) / 1000.0);
    return 0;
}
