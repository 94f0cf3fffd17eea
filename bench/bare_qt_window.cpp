// The yardstick for start-up time and memory: a Qt 6 Widgets program that shows one empty
// window of the main window's size and does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    window.resize(384, 153);
    window.show();
    return app.exec();
}
