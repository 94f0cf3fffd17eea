// A Qt Widgets program as a typing target: one text field that has the focus; every text that
// arrives in it is appended to a file as UTF-8, line breaks as "\n". OUTPUT-FILE.ready appears
// once the window is active, so the keys can go.
//   qt_text_target OUTPUT-FILE
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FILE\n", argv[0]);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    const QString readyPath = out.fileName() + QStringLiteral(".ready");

    // What arrived goes out every few milliseconds, not a write per key.
    QByteArray pending;
    QTimer flush;
    flush.setSingleShot(true);
    flush.setInterval(5);
    QObject::connect(&flush, &QTimer::timeout, [&] {
        out.write(pending);
        pending.clear();
    });

    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Qt target"));
    edit.resize(480, 320);
    // Characters arrive only at the end of the text, so what is added is what was typed.
    QObject::connect(edit.document(), &QTextDocument::contentsChange, &edit,
                     [&](int position, int /*removed*/, int added) {
                         if (added <= 0) return;
                         QTextCursor cursor(edit.document());
                         cursor.setPosition(position);
                         cursor.setPosition(position + added, QTextCursor::KeepAnchor);
                         QString text = cursor.selectedText();
                         text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
                         pending += text.toUtf8();
                         if (!flush.isActive()) flush.start();
                     });
    edit.show();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!edit.isActiveWindow() || !edit.hasFocus()) return;
        QFile marker(readyPath);
        if (marker.open(QIODevice::WriteOnly)) ready.stop();
    });
    ready.start(15);
    return app.exec();
}
