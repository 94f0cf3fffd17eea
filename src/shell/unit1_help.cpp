/*
 * Carries out the main window's help, updater and author commands. Help opens one of two help
 * contexts. The updater is started from the program's own folder, and a failed start is put into
 * words by updaterStartErrorText before the window is asked to close. The author box text is put
 * together from scrambled lines that are decoded one at a time.
 */
#include <QStringList>
#include <map>

#include "desktop/desktop.h"
#include "shell/decoder.h"
#include "shell/unit1.h"
#include "toolkit/dialogs.h"
#include "toolkit/help_context.h"
#include "toolkit/program_values.h"

namespace quillon {

namespace {

constexpr int kHelpContents = 100;
constexpr int kHelpQuickStart = 150;

}  // namespace

void TForm1::Hilfe2Click() {
    showHelpContext(this, kHelpContents);
}

void TForm1::Schnellstart1Click() {
    showHelpContext(this, kHelpQuickStart);
}

// Looks the code up in a table built at the first call. Code 2 gives "Datei wurde nicht
// gefunden."; code 4 has no entry and falls through to the general text, ending in "(Fehlernummer
// 4)."
QString updaterStartErrorText(int result) {
    static const std::map<int, QString> texts = {
        {0, QStringLiteral("Zuwenig Speicher, ausführbare Datei war zerstört, Relokationswerte waren ungültig")},
        {2, QStringLiteral("Datei wurde nicht gefunden.")},
        {3, QStringLiteral("Verzeichnis wurde nicht gefunden.")},
        {5, QStringLiteral("Fehler beim gemeinsamen Zugriff auf eine Datei im Netz oder Fehler beim Zugriff auf eine "
                           "gesperrte Datei im Netz.")},
        {6, QStringLiteral("Bibliothek forderte separate Datensegmente für jede Task an.")},
        {8, QStringLiteral("Zuwenig Speicher, um die Anwendung zu starten.")},
        {10, QStringLiteral("Falsche Windows-Version.")},
        {11, QStringLiteral("Ungültige ausführbare Datei. Entweder keine Windows-Anwendung oder Fehler in der "
                            "EXE-Datei.")},
        {12, QStringLiteral("Anwendung für ein anderes Betriebssystem.")},
        {13, QStringLiteral("Anwendung für MS-DOS 4.0.")},
        {14, QStringLiteral("Typ der ausführbaren Datei unbekannt.")},
        {15, QStringLiteral("Versuch, eine Real-Mode-Anwendung (für eine frühere Windows-Version) zu laden.")},
        {16, QStringLiteral("Versuch, eine zweite Instanz einer ausführbaren Datei mit mehreren Datensegmenten, die "
                            "nicht als nur lesbar gekennzeichnet waren, zu laden.")},
        {19, QStringLiteral("Versuch, eine komprimierte ausführbare Datei zu laden. Die Datei muß dekomprimiert "
                            "werden, bevor sie geladen werden kann.")},
        {20, QStringLiteral("Ungültige dynamische Linkbibliothek (DLL). Eine der DLLs, die benötigt wurde, um die "
                            "Anwendung auszuführen, war beschädigt.")},
        {21, QStringLiteral("Anwendung benötigt Windows-32-Bit-Erweiterungen.")},
    };
    const auto it = texts.find(result);
    if (it != texts.end())
        return it->second;
    // The table names no reason for the other codes; an empty box would tell the user nothing.
    return QStringLiteral("Das Update-Programm konnte nicht gestartet werden (Fehlernummer %1).").arg(result);
}

void TForm1::AufUpdateberprfen1Click() {
    // The updater beside the program, and only there: never a program of that name found elsewhere.
    const int result = desktop().launcher().startProgram(AppDir + QStringLiteral("Update.Exe"), AppDir);
    // A result of 32 still means failure, 33 a started program.
    if (result <= 32)
        dialogs().showMessage(updaterStartErrorText(result));
    // Goes through closeEvent: unless QuitRequested is 1, the window parks in the tray and the
    // program runs on, whether or not the updater started.
    close();
}

QString authorBoxText() {
    QStringList lines;
    for (const QString& scrambled : ScrambledAuthorTexts) {
        // Each call overwrites DecodedText, so the result is appended before the next one.
        DecodeString(scrambled);
        lines.append(DecodedText);
    }
    const QChar lf(u'\n');
    // Uses indexes 0 to 5, so ScrambledAuthorTexts must hold at least six entries, in this order:
    // four author lines, website, e-mail.
    return QStringLiteral("  Autor:") + lf + lines[0] + lf + lines[1] + lf + lines[2] + lf + lines[3] + lf +
           QStringLiteral("Website: ") + lines[4] + lf + QStringLiteral("E-Mail: ") + lines[5] + lf;
}

void TForm1::Autor1Click() {
    dialogs().showInformation(authorBoxText());
}

}  // namespace quillon
