/*
 * Creates the program's windows in a fixed order and destroys them in reverse, after the help
 * window. The global form pointers own them.
 */
#include "shell/program.h"

#include "hotkey/unit4.h"
#include "shell/quillon_application.h"
#include "shell/unit1.h"
#include "toolkit/help_context.h"
#include "toolkit/program_values.h"
#include "windows/farben.h"
#include "windows/programme.h"
#include "windows/unit2.h"
#include "windows/unit3.h"

namespace quillon {

namespace {

template <typename Window>
concept HasCreationHandler = requires(Window& w) { w.FormCreate(); };

template <typename Window>
void createForm(Window*& reference) {
    // The global pointer is set before FormCreate() runs, so the handler can already reach its
    // form through it.
    reference = new Window();
    if constexpr (HasCreationHandler<Window>)
        runHandler([&] { reference->FormCreate(); });
}

template <typename Window>
void destroyForm(Window*& reference) {
    delete reference;
    reference = nullptr;
}

}  // namespace

void createWindows() {
    createForm(Form1);
    // A second name for the same window, not an owner: it is only cleared at the end, never
    // deleted.
    MainWindow = Form1;
    createForm(Form2);
    createForm(Form4);
    createForm(Programm);
    createForm(Form3);
    createForm(Farbe);
}

void destroyWindows() {
    destroyHelpWindow();
    destroyForm(Farbe);
    destroyForm(Form3);
    destroyForm(Programm);
    destroyForm(Form4);
    destroyForm(Form2);
    destroyForm(Form1);
    MainWindow = nullptr;
}

}  // namespace quillon
