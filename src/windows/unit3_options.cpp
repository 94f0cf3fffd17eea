/*
 * Moves the settings between the shared Options and one file in the program's folder: reading
 * turns an IoError into a text for the caller, saving lets it pass.
 */
#include "windows/unit3_options.h"

#include <QLoggingCategory>

#include "data/io_error.h"
#include "data/options_file.h"
#include "toolkit/program_values.h"

namespace quillon {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "quillon.windows.settings")

QString optionsPath() {
    return AppDir + QStringLiteral("Quillon.kfg");
}

}  // namespace

QString opt_lesen() {
    try {
        readOptionsFile(optionsPath(), Options);
        return {};
    } catch (const IoError& error) {
        qCWarning(lcSettings) << "settings not read:" << error.what();
        // The message bytes are decoded as UTF-8, so umlauts in it survive.
        return QString::fromUtf8(error.what()) +
               QStringLiteral(" Quillon arbeitet mit den Grundeinstellungen; gespeichert werden können "
                              "Einstellungen dort nicht.");
    }
}

void opt_speichern() {
    writeOptionsFile(optionsPath(), Options);
}

}  // namespace quillon
