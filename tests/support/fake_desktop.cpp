#include "support/fake_desktop.h"

#include <QUrl>
#include <QWidget>

#include "desktop/shell_execute.h"

namespace quillon {

void FakeDesktop::useUsLayout() {
    const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 `-=[]\\;',./");
    const QString shifted = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*( ~_+{}|:\"<>?");
    const quint8 keys[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D,
                           0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
                           0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x20, 0xC0, 0xBD,
                           0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
    for (qsizetype i = 0; i < plain.size(); ++i) {
        layout[plain[i].unicode()] = keys[i];
        if (shifted[i] != plain[i])
            layout[shifted[i].unicode()] = static_cast<qint16>(0x100 | keys[i]);
    }
    layout[u'\r'] = 0x0D;
    layout[u'\t'] = 0x09;
}

bool FakeDesktop::pressHotKey(quint32 modifiers, quint32 key) {
    for (const Registration& r : registrations) {
        if (r.succeeded && r.modifiers == modifiers && r.key == key) {
            if (auto* receiver = dynamic_cast<HotKeyReceiver*>(r.window))
                receiver->WMHotKey(r.id);
            return true;
        }
    }
    return false;
}

int FakeDesktop::trayIconCount() const {
    return static_cast<int>(trayIcons_.size());
}

bool FakeDesktop::RegisterHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    calls.push_back(QStringLiteral("RegisterHotKey %1 %2 %3").arg(id).arg(modifiers).arg(virtualKey));
    bool held = heldByOtherPrograms.contains({modifiers, virtualKey});
    for (const Registration& r : registrations)
        held = held || (r.succeeded && r.modifiers == modifiers && r.key == virtualKey);
    registrations.push_back({window, id, modifiers, virtualKey, !held});
    return !held;
}

quint16 FakeDesktop::GlobalAddAtomW(const QString& name) {
    return atoms_.add(name);
}

WindowHandle FakeDesktop::GetForegroundWindow() {
    return foreground;
}

bool FakeDesktop::IsWindow(WindowHandle window) {
    return window != 0 && !closedWindows.contains(window);
}

void FakeDesktop::SetForegroundWindow(WindowHandle window) {
    calls.push_back(QStringLiteral("SetForegroundWindow %1").arg(window));
    if (!activationRefused && IsWindow(window))
        foreground = window;
}

void FakeDesktop::SetActiveWindow(WindowHandle window) {
    calls.push_back(QStringLiteral("SetActiveWindow %1").arg(window));
}

QString FakeDesktop::GetWindowTextW(WindowHandle window) {
    const auto it = titles.find(window);
    return it == titles.end() ? QString() : it->second.left(254);
}

bool FakeDesktop::IsIconic(QWidget*) {
    return iconic;
}

qint16 FakeDesktop::VkKeyScanW(char16_t c) {
    const auto it = layout.find(c);
    return it == layout.end() ? qint16(-1) : it->second;
}

void FakeDesktop::keybd_event(quint8 virtualKey, quint8, quint32 flags, quintptr) {
    keyEvents.push_back({virtualKey, (flags & KEYEVENTF_KEYUP) != 0});
}

void FakeDesktop::beginTyping(const QString&) {
    calls.push_back(QStringLiteral("beginTyping"));
}

void FakeDesktop::endTyping() {
    calls.push_back(QStringLiteral("endTyping"));
}

void FakeDesktop::typeCharacterWithoutKey(char32_t c) {
    keyEvents.push_back({0, false, c});
}

bool FakeDesktop::Shell_NotifyIconW(quint32 message, const NotifyIconData& data) {
    trayCalls.emplace_back(message, data);
    if (message == NIM_ADD)
        trayIcons_.insert(data.uID);
    else if (message == NIM_DELETE)
        trayIcons_.erase(data.uID);
    return true;
}

QPoint FakeDesktop::GetCursorPos() {
    return cursor;
}

int FakeDesktop::ShellExecuteW(QWidget*, const QString& verb, const QString& file, const QString& parameters,
                               const QString& directory, int showCommand) {
    calls.push_back(QStringLiteral("ShellExecuteW %1|%2|%3|%4|%5").arg(verb, file, parameters, directory).arg(showCommand));
    startedFiles.push_back(file);
    if (startProgramsForReal && !isWebAddress(QUrl(file)))
        return shellExecute(verb, file, parameters, directory);
    return shellExecuteResult;
}

WindowHandle FakeDesktop::handleOf(QWidget* window) {
    return window ? static_cast<WindowHandle>(reinterpret_cast<quintptr>(window)) : 0;
}

}  // namespace quillon
