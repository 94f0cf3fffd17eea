#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace quillon {

// An 8-bit code page ("the ANSI code page") with the Windows conversion semantics: bytes that
// do not decode become U+FFFD, characters the code page lacks become "?".
class CodePage {
public:
    // By iconv name, e.g. "WINDOWS-1252" or "UTF-8". Throws std::runtime_error for an unknown name.
    explicit CodePage(const QByteArray& name);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // The code set of the user's locale; a plain ASCII (C/POSIX) locale counts as UTF-8.
    static const CodePage& ansi();

    QByteArray name() const;
    QString toUnicode(QByteArrayView bytes) const;
    QByteArray fromUnicode(const QString& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillon
