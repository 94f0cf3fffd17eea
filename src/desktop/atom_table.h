#pragma once

#include <QString>
#include <map>

namespace quillon {

// The in-process table behind hotkey ids: the same number for the same name (letter case
// ignored), numbered from $C000 up.
class AtomTable {
public:
    quint16 add(const QString& name) {
        const auto it = atoms_.try_emplace(name.toCaseFolded(), static_cast<quint16>(0xC000 + atoms_.size())).first;
        return it->second;
    }

private:
    std::map<QString, quint16> atoms_;
};

}  // namespace quillon
