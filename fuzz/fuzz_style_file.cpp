// Styledat.txt as it may be found. Reading it either applies a style the program has (the
// name compared without regard to case) or ends in an error; it never takes a name it has not.
#include <QApplication>
#include <stdexcept>

#include "fuzz_support.h"
#include "toolkit/program_values.h"
#include "toolkit/style_manager.h"
#include "windows/farben.h"

using namespace quillon;

// Outside any namespace: the macro declares the resource function where it stands.
static void initResources() {
    Q_INIT_RESOURCE(quillon);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    initResources();
    static QApplication application(*argc, *argv);
    AppDir = fuzz::scratch().slashed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch().put(QStringLiteral("Styledat.txt"), fuzz::bytesOf(data, size));
    ActiveStyleName.clear();
    try {
        TFarbe::style_lesen();
    } catch (const std::runtime_error&) {
        // An unknown name: the style in force stays, which is a known one.
        FUZZ_CHECK(StyleManager::StyleNames().contains(StyleManager::ActiveStyle()) ||
                   StyleManager::ActiveStyle().isEmpty());
        return 0;
    }
    FUZZ_CHECK(StyleManager::ActiveStyle().compare(ActiveStyleName, Qt::CaseInsensitive) == 0);
    FUZZ_CHECK(StyleManager::StyleNames().contains(StyleManager::ActiveStyle()));
    return 0;
}
