#pragma once

// The log lines that something outside the program waits for or reads: the end-to-end and desktop
// rings, the typing soak and the benchmarks. Their wording is an interface: each phrase is written
// here alone, every log call that writes it takes the constant, and the scripts take the phrases
// from the build (ring_facts.sh, written by tests/support/ring_facts.cpp), never spelled out. A
// unit test fails when a phrase is no longer logged or is spelled out anywhere else.
//
// Each phrase starts the message of its log call; where something follows it (a number, a name),
// that comes after one blank.

namespace quillon::watched {

// QUILLON_WATCHED_LOG_LINES(LINE) calls LINE(Name, "phrase") for each line; a script knows it as
// QUILLON_LOG_<NAME> (TextStopped: QUILLON_LOG_TEXT_STOPPED).
#define QUILLON_WATCHED_LOG_LINES(LINE)                                                            \
    /* The hotkey stopped a text; the number of characters typed before follows. */             \
    LINE(TextStopped, "the hotkey stopped the text after")                                       \
    /* A text stopped as its window left the front; the number typed before follows. */         \
    LINE(TextLeftFront, "the window left the front: the text stopped after")                     \
    /* The picker was clicked; the name of the snippet follows (a debug line). */               \
    LINE(Chosen, "chosen:")                                                                      \
    /* The hotkey came while Quillon counted one of its own windows in front: no picker. */     \
    LINE(OwnWindowInFront, "hotkey: one of Quillon's own windows is in front")                   \
    /* The box about characters on no key is shown, and its answer "type without them". */      \
    LINE(AskingWithout, "asking whether to type the text without")                               \
    LINE(TypingWithout, "answered: typing the text without them")                                \
    /* The portal's keyboard types through the desktop's emulated-input server. */              \
    LINE(KeysThroughEis, "portal keyboard: keys go through the desktop's EIS")                   \
    /* A text done in a session the desktop restores by its token: the session ends with it. */  \
    LINE(SessionClosedUntilNext,                                                                 \
         "portal keyboard: text done, session closed until the next text")                       \
    /* The desktop replaced its EIS keyboard while a text was typed (a layout switch); the     \
       number of characters it had got follows. */                                               \
    LINE(EisKeyboardReplaced, "portal keyboard: the desktop replaced its EIS keyboard after")     \
    /* Every answer of the host registry starts so; its success names the app id after it. */   \
    LINE(HostRegistry, "host registry:")                                                         \
    LINE(RegisteredAs, "host registry: registered as")                                           \
    /* Qt 6.10+ registers the app id itself (it logs its own failure); Qt's version follows. */  \
    LINE(LeftToQt, "host registry: left to Qt")                                                  \
    /* Every line about the menu entry a start outside an install makes sure of starts so; the  \
       entry written (its path and the program follow), and one that is right already (its     \
       path follows). */                                                                         \
    LINE(MenuEntry, "menu entry:")                                                               \
    LINE(MenuEntryWritten, "menu entry: written:")                                               \
    LINE(MenuEntryRight, "menu entry: starts this Quillon already:")                             \
    /* The portal's global shortcuts: bound (found in the desktop's list, or bound by a call),  \
       refused, and each press the desktop passes on. */                                         \
    LINE(ListedAsBound, "global shortcuts: listed as bound:")                                    \
    LINE(Bound, "global shortcuts: bound:")                                                      \
    LINE(BindAnswered, "global shortcuts: BindShortcuts answered")                               \
    LINE(NotAllListed,                                                                           \
         "global shortcuts: the desktop does not list every shortcut of Quillon's as bound")      \
    LINE(CreateSessionFailed, "global shortcuts: CreateSession failed:")                         \
    LINE(Activated, "global shortcuts: activated")

#define QUILLON_WATCHED_CONSTANT(name, phrase) inline constexpr char k##name[] = phrase;
QUILLON_WATCHED_LOG_LINES(QUILLON_WATCHED_CONSTANT)
#undef QUILLON_WATCHED_CONSTANT

// The category of the picker's lines, which the scripts switch on by name (QT_LOGGING_RULES) and
// read at the start of a line ("quillon.hotkey: chosen: ...").
inline constexpr char kHotkeyCategory[] = "quillon.hotkey";

}  // namespace quillon::watched
