// A Qt target for the typing rings: one window that appends the text of every key press it gets,
// as Qt hands it to a text field (UTF-8; Return as a line feed), to a file.
//
//   text_sink TITLE FILE
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>
#include <cstdio>

namespace {

class Sink : public QWidget {
public:
    explicit Sink(const QString& path) : file_(path) {}
    bool open() { return file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool lineEnd = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString text = lineEnd ? QStringLiteral("\n") : event->text();
        if (!text.isEmpty())
            file_.write(text.toUtf8());
        // Kept, as a text field would keep it. Qt also marks a press that follows the release of
        // the same key within the same millisecond ("ss"), so this is a hint, not a verdict.
        if (event->isAutoRepeat())
            std::fprintf(stderr, "text_sink: key marked as repeated: %s\n", qPrintable(text));
    }

private:
    QFile file_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_sink TITLE FILE\n");
        return 2;
    }
    Sink window{QString::fromLocal8Bit(argv[2])};
    if (!window.open()) {
        std::fprintf(stderr, "text_sink: cannot write %s\n", argv[2]);
        return 1;
    }
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(400, 200);
    window.show();
    return app.exec();
}
