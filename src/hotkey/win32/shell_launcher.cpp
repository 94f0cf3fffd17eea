#include "hotkey/win32/shell_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "hotkey/win32/win32_log.h"
#include "hotkey/win32/win32_api.h"
#include <shellapi.h>

namespace quillon::win32 {

namespace {

constexpr int kPathNotFound = 3;
constexpr int kOutOfMemory = 8;

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

}  // namespace

int ShellLauncher::startProgram(const QString& program, const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qCInfo(lcWin32, "the folder %ls for %ls does not exist", qUtf16Printable(folder), qUtf16Printable(program));
        return kPathNotFound;
    }
    // Always a full path: given a bare name the shell would look for it on the search path.
    const QString file = QDir::toNativeSeparators(QDir(folder).absoluteFilePath(program));
    const QString directory = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide(file).c_str(), nullptr,
                                                                wide(directory).c_str(), SW_SHOWNORMAL));
    if (result > 32)
        return static_cast<int>(std::min<INT_PTR>(result, INT_MAX));
    qCInfo(lcWin32, "ShellExecuteW could not start %ls (result %lld)", qUtf16Printable(file),
           static_cast<long long>(result));
    // 0: the system is out of memory or resources.
    return result == 0 ? kOutOfMemory : static_cast<int>(result);
}

bool ShellLauncher::openWebPage(const QUrl& address) {
    if (!isWebAddress(address)) {
        qCInfo(lcWin32, "not a web page, not opened: %ls", qUtf16Printable(address.toDisplayString()));
        return false;
    }
    // Encoded, the address is one piece the shell takes as it stands.
    const std::wstring url = wide(QString::fromLatin1(address.toEncoded()));
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return true;
    qCWarning(lcWin32, "ShellExecuteW could not open %s (result %lld)", address.toEncoded().constData(),
              static_cast<long long>(result));
    return false;
}

}  // namespace quillon::win32
