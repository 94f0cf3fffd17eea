/*
 * Loads and saves the global Options under one path, joined without a separator, so AppDir must
 * end in one.
 */
#include "windows/unit3_options.h"

#include "data/options_file.h"
#include "toolkit/program_values.h"

namespace quillon {

namespace {

QString optionsPath() {
    return AppDir + QStringLiteral("Quillon.kfg");
}

}  // namespace

void opt_lesen() {
    readOptionsFile(optionsPath(), Options);
}

void opt_speichern() {
    writeOptionsFile(optionsPath(), Options);
}

}  // namespace quillon
