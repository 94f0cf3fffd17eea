#include "data/options_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "shell/unit1_values.h"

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

void readOptionsFile(const QString& path, TOptRecord& record) {
    if (!QFileInfo(path).isFile()) {
        writeOptionsFile(path, record);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeOptionsFile(path, record);
        return;
    }
    const QByteArray bytes = file.read(sizeof(TOptRecord));
    std::memcpy(&record, bytes.constData(), static_cast<size_t>(bytes.size()));
    file.close();
    if (bytes.size() < static_cast<qsizetype>(sizeof(TOptRecord)))
        writeOptionsFile(path, record);
}

void writeOptionsFile(const QString& path, const TOptRecord& record) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(&record), sizeof record);
}

}  // namespace quillon
