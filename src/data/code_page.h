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
    // By name, e.g. "WINDOWS-1252" or "UTF-8": on Linux any name iconv knows; on Windows
    // "WINDOWS-n", "CPn", "n" and the usual names of the code pages Windows has (e.g. "EUC-JP").
    // Throws std::runtime_error for an unknown name.
    explicit CodePage(const QByteArray& name);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // The code set of the user's locale; a plain ASCII (C/POSIX) locale counts as UTF-8.
    // On Windows the system's ANSI code page (GetACP).
    static const CodePage& ansi();
    // The code page of 8-bit texts that are not UTF-8 (snippet files, file names): the system's,
    // or Windows-1252 where that is UTF-8, as such a text most likely comes from a German Windows.
    static const CodePage& eightBit();
    // The code page name for a locale's code set as nl_langinfo(CODESET) reports it.
    static QByteArray nameForLocaleCodeSet(QByteArrayView codeSet);

    QByteArray name() const;
    // UTF-8 under any of its names.
    bool isUtf8() const;
    // Converts bytes as one whole: a byte sequence is never split, and nothing carries over
    // from one call to the next. A byte-order mark is an ordinary character.
    QString toUnicode(QByteArrayView bytes) const;
    // The same into a caller's buffer with room for bytes.size() units (no code set yields
    // more UTF-16 units than it has bytes); returns the end of what was written.
    char16_t* toUnicode(QByteArrayView bytes, char16_t* out) const;
    QByteArray fromUnicode(const QString& text) const;
    // For a single-byte code page the character of each of the 256 bytes (U+FFFD where a byte
    // does not decode), so that long texts convert without a call per line; else nullptr.
    const char16_t* byteTable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillon
