#pragma once

#include <QScopeGuard>
#include <QString>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace quillon {

// How far a text got that stopped early, in German: "Der Text wurde nur bis vor dem Zeichen „n“
// (U+006E) getippt (4.512 von 10.000 Zeichen)." or, when typed is 0, "Es wurde nichts getippt.".
QString typedUpTo(std::size_t typed, std::size_t total, char32_t next);

// A text ended before its last character: the user stopped it (see KeyboardOutput::stopTyping),
// or the window it went to was no longer the one in front. The message says in German why and
// how far it got.
class TypingStopped : public std::runtime_error {
public:
    enum class Cause { Hotkey, TargetLeftFront };

    // typed of the text's characters went out; next is the first one that did not (unused when
    // typed is 0).
    TypingStopped(std::size_t typed, std::size_t total, char32_t next, Cause cause = Cause::Hotkey);

    std::size_t typed() const { return typed_; }
    Cause cause() const { return cause_; }

private:
    std::size_t typed_;
    Cause cause_;
};

// The user's wish to stop the text being typed, for a keyboard that types in steps and takes the
// program's events between them: begin() when a text starts (the guard it returns marks its end),
// ask() from stopTyping(), asked() between the steps.
class StopRequest {
public:
    [[nodiscard]] auto begin() {
        typing_ = true;
        asked_ = false;
        return qScopeGuard([this] { typing_ = false; });
    }
    // True when a text is being typed: it stops at its next step.
    bool ask() {
        asked_ = typing_;
        return asked_;
    }
    bool asked() const { return asked_; }

private:
    bool typing_ = false;
    bool asked_ = false;
};

// Typing into the window that has the keyboard focus. How the keys are made is the desktop's
// business: key codes through the layout (see key_code_typing.h), or text handed over directly.
class KeyboardOutput {
public:
    virtual ~KeyboardOutput() = default;

    // Types text; a CR is a press of Return. Throws TypingStopped when stopTyping came meanwhile.
    virtual void typeText(const QString& text) = 0;

    // The characters of text that this desktop cannot type, each once in the text's order, known
    // before any key goes out, so that the user can be asked before anything is typed. A desktop
    // that types every character (by keymaps or spare key codes of its own, or by Unicode events)
    // keeps this default.
    virtual std::u32string untypableCharacters(const QString& /*text*/) { return {}; }

    // The user asks to stop the text being typed (the hotkey pressed again while typeText runs):
    // true when one is, and typeText then ends after the character on its way, with no key held,
    // by throwing TypingStopped; a press after its last character is too late and changes
    // nothing. Every desktop that takes the program's events while it types answers it; only
    // one that types a text in one short burst, during which no press can arrive, keeps this
    // default.
    virtual bool stopTyping() { return false; }
};

}  // namespace quillon
