/*
 * Checks that standard Qt widgets show German texts. No translator is loaded here, so the tests
 * depend on the application object that exists before they run. Each test builds a widget,
 * collects its visible texts and compares them, printing the collected list where a lookup fails.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

// The program's application object (as the test runner makes it) brings Qt's German texts.
namespace {

// Menu texts carry the shortcut after a tab, so "&Kopieren\tCtrl+C" becomes "&Kopieren"; the
// mnemonic ampersand stays.
QStringList textsOf(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts << action->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
    return texts;
}

TEST(QtTexts, TextFieldContextMenuIsGerman) {
    QPlainTextEdit memo;
    // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    const QStringList texts = textsOf(menu->actions());
    EXPECT_TRUE(texts.contains(QStringLiteral("&Kopieren"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Alles auswählen"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Copy")));
}

TEST(QtTexts, MessageBoxButtonsAreGerman) {
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Save | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Save)->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

TEST(QtTexts, FileDialogIsGerman) {
    QFileDialog dialog;
    // A native dialog has no Qt child widgets to search, so Qt's own dialog is forced before the
    // labels are read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Suchen in:"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Datei&name:"))) << labels.join(QLatin1Char('|')).toStdString();
    // The combo box is found by the object name Qt gives it internally, so a null result stops the
    // test before it is used.
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->itemText(0), QStringLiteral("Alle Dateien (*)"));
}

}  // namespace
