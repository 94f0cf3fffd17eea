#pragma once

namespace quillon {

// Quillon.kfg beside the program <-> Options. Neither reports anything nor throws.
void opt_lesen();
void opt_speichern();

}  // namespace quillon
