#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include "program_fixture.h"
#include "toolkit/style_manager.h"

namespace quillon {
namespace {

// How strongly the text of a button stands out: the largest grey-level distance between a pixel
// inside the button and the button's most frequent colour (its face).
int textContrast(const QImage& shot) {
    const QRect inside = shot.rect().adjusted(6, 5, -6, -5);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb face = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), face = it.key();
    int contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = qMax(contrast, qAbs(qGray(it.key()) - qGray(face)));
    return contrast;
}

class DisabledLook : public ProgramTest {};

// A disabled button (the help window's "Zurück" before any page was left) must not look like an
// enabled one: in every look its text stands out clearly less.
TEST_F(DisabledLook, DisabledButtonsTextIsMutedInEveryLook) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Zurück"), &window);
    button->setGeometry(10, 10, 90, 27);
    window.resize(110, 47);
    window.show();
    for (const QString& look : StyleManager::StyleNames()) {
        SCOPED_TRACE(look.toStdString());
        StyleManager::SetStyle(look);
        button->setEnabled(true);
        QApplication::processEvents();
        const int enabled = textContrast(button->grab().toImage().convertToFormat(QImage::Format_RGB32));
        button->setEnabled(false);
        QApplication::processEvents();
        const int disabled = textContrast(button->grab().toImage().convertToFormat(QImage::Format_RGB32));
        EXPECT_GT(enabled, 100);
        EXPECT_LT(disabled * 4, enabled * 3) << "enabled " << enabled << ", disabled " << disabled;
    }
}

}  // namespace
}  // namespace quillon
