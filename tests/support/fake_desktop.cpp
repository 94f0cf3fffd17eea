/*
 * Plays the desktop for tests: it answers from fields a test can set and records requests in lists
 * such as calls, registrations and keyEvents. Hotkeys go through registerHotKey first, and
 * pressHotKey then delivers to a registration that succeeded. For typing, beginTyping notes the
 * front window and the count of finished characters, endCharacter adds to that count, and mayGoOn
 * compares the present state with what was noted. endTyping closes the span in which stopTyping
 * can be accepted.
 */
#include "support/fake_desktop.h"

#include <QUrl>
#include <QWidget>

#include "desktop/character_names.h"
#include "desktop/qt_launcher.h"

namespace quillon {

void FakeDesktop::useUsLayout() {
    // The two strings and the key table run in parallel, so a character added to one needs its
    // partner at the same index in the others. An entry holds the key in the low byte and 0x100
    // for Shift: 'a' becomes 0x41, 'A' 0x141.
    const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 `-=[]\\;',./");
    const QString shifted = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*( ~_+{}|:\"<>?");
    const quint8 keys[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D,
                           0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
                           0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x20, 0xC0, 0xBD,
                           0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
    for (qsizetype i = 0; i < plain.size(); ++i) {
        layout[plain[i].unicode()] = keys[i];
        // The space is the same in both strings; without this check its entry 0x20 would be
        // overwritten with the shifted 0x120.
        if (shifted[i] != plain[i])
            layout[shifted[i].unicode()] = static_cast<qint16>(0x100 | keys[i]);
    }
    layout[u'\r'] = 0x0D;
    layout[u'\t'] = 0x09;
}

bool FakeDesktop::pressHotKey(quint32 modifiers, quint32 key) {
    for (const Registration& r : registrations) {
        if (r.succeeded && r.modifiers == modifiers && r.key == key) {
            // A window that is no HotKeyReceiver gets no call, yet the press still counts as
            // taken.
            if (auto* receiver = dynamic_cast<HotKeyReceiver*>(r.window))
                receiver->WMHotKey(r.id);
            // Leaving at once also means the loop does not go on over a list that the receiver may
            // have changed by registering again.
            return true;
        }
    }
    return false;
}

quint16 FakeDesktop::hotKeyId(const QString& name) {
    return atoms_.add(name);
}

bool FakeDesktop::registerHotKey(QWidget* window, quint16 id, quint32 modifiers, quint32 virtualKey) {
    calls.push_back(QStringLiteral("registerHotKey %1 %2 %3").arg(id).arg(modifiers).arg(virtualKey));
    bool held = heldByOtherPrograms.contains({modifiers, virtualKey});
    // A combination already registered here is refused too, even for the same window and id.
    for (const Registration& r : registrations)
        held = held || (r.succeeded && r.modifiers == modifiers && r.key == virtualKey);
    // Refused attempts are kept as well, marked as not succeeded, so a test can see them.
    registrations.push_back({window, id, modifiers, virtualKey, !held});
    return !held;
}

std::optional<WindowHandle> FakeDesktop::windowInFront() {
    return foreground;
}

std::optional<QString> FakeDesktop::titleOf(WindowHandle window) {
    const auto it = titles.find(window);
    // An unknown window gives an empty title, not nullopt; a long title is cut to 254 characters.
    return it == titles.end() ? QString() : it->second.left(254);
}

bool FakeDesktop::bringToFront(WindowHandle window) {
    calls.push_back(QStringLiteral("bringToFront %1").arg(window));
    if (focusReturnsByItself && focusHolder && focusHolder->isVisible())
        return false;
    // A refused activation, a zero handle or a closed window leaves the foreground as it was, but
    // the result is still true; only windowInFront shows whether the change took place.
    if (!activationRefused && window != 0 && !closedWindows.contains(window))
        foreground = window;
    return true;
}

std::optional<bool> FakeDesktop::stillExists(WindowHandle window) {
    return window != 0 && !closedWindows.contains(window);
}

WindowHandle FakeDesktop::handleOf(QWidget* window) {
    return window ? static_cast<WindowHandle>(reinterpret_cast<quintptr>(window)) : 0;
}

void FakeDesktop::typeText(const QString& text) {
    TypeText(text, *this);
}

std::u32string FakeDesktop::untypableCharacters(const QString& text) {
    calls.push_back(QStringLiteral("untypableCharacters"));
    std::u32string found;
    // Each untypable character is reported once, in the order of its first appearance.
    for (const char32_t c : codePointsOf(text))
        if (untypable.find(c) != std::u32string::npos && found.find(c) == std::u32string::npos)
            found += c;
    return found;
}

std::optional<KeyStroke> FakeDesktop::keyFor(char16_t c) {
    const auto it = layout.find(c);
    if (it == layout.end())
        return std::nullopt;
    // Undoes the packing of the layout: 0x141 gives key 0x41 with shift state 1.
    return KeyStroke{static_cast<quint8>(it->second & 0xFF), static_cast<quint8>((it->second >> 8) & 0xFF)};
}

void FakeDesktop::sendKey(quint8 virtualKey, bool up) {
    keyEvents.push_back({virtualKey, up});
}

void FakeDesktop::beginTyping(const QString& text) {
    calls.push_back(QStringLiteral("beginTyping"));
    typing_ = codePointsOf(text);
    // characterEnds keeps growing over several typings, so the count at the start is needed to
    // tell this one's characters apart.
    endsBefore_ = characterEnds.size();
    typingInto_ = foreground;
    stopAsked_ = false;
}

void FakeDesktop::endTyping() {
    calls.push_back(QStringLiteral("endTyping"));
    typing_.clear();
}

bool FakeDesktop::stopTyping() {
    // A stop is accepted only between beginTyping and endTyping, for a text that is not empty, and
    // when the test has set whileTyping.
    if (typing_.empty() || !whileTyping)
        return false;
    stopAsked_ = true;
    return true;
}

void FakeDesktop::typeCharacterWithoutKey(char32_t c) {
    keyEvents.push_back({0, false, c});
}

void FakeDesktop::endCharacter() {
    // Stores how many key events exist so far, which marks where this character's events end in
    // keyEvents.
    characterEnds.push_back(keyEvents.size());
}

TypingHalt FakeDesktop::mayGoOn(char32_t) {
    // Runs before the checks below, so a stop or a change of foreground made in the callback takes
    // effect at this very character. With 5 ends before this typing and 7 now, it is given 2.
    if (whileTyping)
        whileTyping(characterEnds.size() - endsBefore_);
    if (stopAsked_)
        return TypingHalt::StopAsked;
    return foreground == typingInto_ ? TypingHalt::None : TypingHalt::TargetLeftFront;
}

int FakeDesktop::startProgram(const QString& program, const QString& folder) {
    calls.push_back(QStringLiteral("startProgram %1|%2").arg(program, folder));
    startedFiles.push_back(program);
    // The request is already recorded above, so tests that start real programs can check the lists
    // too.
    if (startProgramsForReal)
        return QtLauncher().startProgram(program, folder);
    return startProgramResult;
}

bool FakeDesktop::openWebPage(const QUrl& address) {
    calls.push_back(QStringLiteral("openWebPage %1").arg(address.toString()));
    startedFiles.push_back(address.toString());
    return true;
}

}  // namespace quillon
