/*
 * Passes hotkey calls on to two owned ways and merges what they answer; ids and later refusals
 * involve the first alone.
 */
#include "hotkey/wayland/both_hotkeys.h"

#include <QStringList>

namespace quillon::wayland {

BothHotkeys::BothHotkeys(std::unique_ptr<Hotkeys> first, std::unique_ptr<Hotkeys> second)
    : first_(std::move(first)), second_(std::move(second)) {}

quint16 BothHotkeys::hotKeyId(const QString& name) {
    return first_->hotKeyId(name);
}

bool BothHotkeys::registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    // Both calls run before their results are joined: written inside the || below, the second
    // would be skipped whenever the first succeeded.
    const bool first = first_->registerHotKey(window, id, modifiers, virtualKey);
    const bool second = second_->registerHotKey(window, id, modifiers, virtualKey);
    return first || second;
}

QString BothHotkeys::wayInForce() {
    QStringList ways;
    // A way with an empty answer adds no entry, so the joined text has no blank lines.
    for (Hotkeys* hotkeys : {first_.get(), second_.get()})
        if (const QString way = hotkeys->wayInForce(); !way.isEmpty())
            ways << way;
    return ways.join(QLatin1Char('\n'));
}

// "quillon --picker" answers at once; only the first way can be refused later.
void BothHotkeys::tellLaterRefusal(std::function<void(const QString&)> tell) {
    first_->tellLaterRefusal(std::move(tell));
}

}  // namespace quillon::wayland
