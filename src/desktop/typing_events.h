#pragma once

namespace quillon {

// Takes the program's events while a text is being typed, between two of its batches: the press
// of the hotkey that stops the text can arrive, timers run, and the windows are drawn. What the
// user does in the program's own windows meanwhile (clicks, keys, the wheel) is dropped, not kept
// for later: a click into the picker would start a second text inside the first, or the next one
// right after it. Such input has taken the focus from the target, so the text stops there anyway.
void takeEventsWhileTyping();

}  // namespace quillon
