/*
 * Grabs a picture of the main window in every style, checks that the name label keeps its maroon,
 * and then compares the pictures pair by pair. The style belongs to the whole application, so each
 * round sets it and lets pending events run before the grab.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>

#include "program_fixture.h"
#include "shell/unit1.h"
#include "toolkit/style_manager.h"

namespace quillon {
namespace {

class StyleScreenshots : public ProgramTest {};

int pixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

TEST_F(StyleScreenshots, MainWindowLooksDifferentInEveryStyleAndItsNameStaysMaroon) {
    putStartFiles();
    startProgram();
    Form1->show();
    const QLabel* name = Form1->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(name, nullptr);
    const QRgb maroon = qRgb(0x80, 0x00, 0x00);

    std::vector<std::pair<QString, QImage>> shots;
    for (const QString& style : StyleManager::StyleNames()) {
        SCOPED_TRACE(style.toStdString());
        StyleManager::SetStyle(style);
        QApplication::processEvents();
        // RGB32 pixels read back with full alpha, as qRgb() builds its colours, so pixelsOf() can
        // compare the values directly.
        const QImage shot = Form1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        // The picture is in device pixels, the label's geometry is not: at a ratio of 2 a label at
        // (10, 5) starts at pixel (20, 10).
        const QRect labelArea(name->mapTo(Form1, QPoint(0, 0)) * shot.devicePixelRatio(),
                              name->size() * shot.devicePixelRatio());
        // The bold letters have many pixels of exactly the label's colour; a style that painted
        // the text in its own colour would leave none.
        EXPECT_GT(pixelsOf(shot.copy(labelArea), maroon), 100);
        shots.emplace_back(style, shot);
    }
    ASSERT_EQ(shots.size(), 11u);
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_NE(shots[i].second, shots[j].second)
                << shots[i].first.toStdString() << " looks like " << shots[j].first.toStdString();
}

}  // namespace
}  // namespace quillon
