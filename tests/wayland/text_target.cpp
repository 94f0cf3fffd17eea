// The target program of the desktop rings: a plain text window whose whole text is written to
// OUTPUT (UTF-8) a few milliseconds after each change (one write for a burst of keys, so a long
// text does not cost a file per key); FOCUS gets a line "in" each time the window gets the
// keyboard focus and "out" each time it loses it, so the ring sees other windows come and go.
// foot does not run under every desktop's headless mode; this Qt window does.
//
//   text_target TITLE OUTPUT FOCUS
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: text_target TITLE OUTPUT FOCUS\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString focus = QString::fromLocal8Bit(argv[3]);

    QPlainTextEdit editor;
    editor.setWindowTitle(QString::fromUtf8(argv[1]));
    editor.resize(640, 400);
    QTimer write;
    write.setSingleShot(true);
    write.setInterval(5);
    QObject::connect(&write, &QTimer::timeout, [&editor, &output] {
        QSaveFile file(output);
        if (!file.open(QIODevice::WriteOnly) || file.write(editor.toPlainText().toUtf8()) < 0 || !file.commit())
            std::fprintf(stderr, "text_target: cannot write %s\n", qPrintable(output));
    });
    QObject::connect(&editor, &QPlainTextEdit::textChanged, [&write] {
        if (!write.isActive())
            write.start();
    });
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&focus](QWindow* window) {
        QFile log(focus);
        if (log.open(QIODevice::Append | QIODevice::Text))
            log.write(window != nullptr ? "in\n" : "out\n");
    });
    editor.show();
    return app.exec();
}
