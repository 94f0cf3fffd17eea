#pragma once

namespace quillon {

// Qt's own texts (file dialogs, the text fields' context menus, message box buttons) in German,
// like the rest of the program, whatever language the desktop speaks. The translation is built
// into the program. Call once, after the application object exists.
void installQtTranslations();

}  // namespace quillon
