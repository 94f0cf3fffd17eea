#include "data/code_page.h"

// The code page conversions of Windows, with the same results as the iconv ones of Linux:
// bytes that do not decode become U+FFFD, characters the code page lacks become "?".
#include <windows.h>

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <stdexcept>

namespace quillon {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr UINT kUtf8 = CP_UTF8;
constexpr UINT kGb18030 = 54936;  // holds every character, also those beyond the BMP

// The usual names of the code pages Windows has, for names that carry no number.
UINT namedCodePage(const QByteArray& upper) {
    static const QHash<QByteArray, UINT> names = {
        {"UTF-8", kUtf8},       {"UTF8", kUtf8},      {"US-ASCII", 20127}, {"ASCII", 20127},
        {"SHIFT_JIS", 932},     {"SJIS", 932},        {"GBK", 936},        {"GB2312", 936},
        {"GB18030", kGb18030},  {"BIG5", 950},        {"EUC-KR", 51949},   {"EUC-JP", 20932},
        {"KOI8-R", 20866},      {"KOI8-U", 21866},
    };
    if (const auto it = names.constFind(upper); it != names.cend())
        return it.value();
    if (upper.startsWith("ISO-8859-")) {
        bool ok = false;
        const uint part = upper.mid(9).toUInt(&ok);
        return ok && part >= 1 && part <= 15 ? 28590 + part : 0;
    }
    QByteArray number = upper;
    for (const char* prefix : {"WINDOWS-", "CP"}) {
        if (number.startsWith(prefix)) {
            number = number.mid(static_cast<qsizetype>(qstrlen(prefix)));
            break;
        }
    }
    bool ok = false;
    const uint page = number.toUInt(&ok);
    return ok ? page : 0;
}

// One sequence with Windows' own strict check; -1 when it does not decode.
int decodeStrict(UINT page, const char* bytes, int length, wchar_t* out, int room) {
    const int written = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, length, out, room);
    return written > 0 ? written : -1;
}

}  // namespace

// Three ways to decode, as on Linux: UTF-8 through Qt's converter; a single-byte code page
// through a table built once; a multi-byte code page sequence by sequence.
struct CodePage::Impl {
    enum class Kind { Utf8, SingleByte, MultiByte };

    QByteArray name;
    UINT page = kUtf8;
    Kind kind = Kind::Utf8;
    std::array<char16_t, 256> table{};
    QHash<char16_t, char> bytesOf;  // single-byte pages: the table read backwards
    QStringDecoder utf8{QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};

    // Windows gives the bytes a code page leaves undefined a character anyway: in the
    // Windows-125x pages the C1 control of the same number (0x81 -> U+0081), elsewhere one
    // of the private use area. Both count as undecodable, as iconv reports them.
    void buildTable() {
        kind = Kind::SingleByte;
        bool definesC1Range = false;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            wchar_t out[2];
            const int units = decodeStrict(page, &byte, 1, out, 2);
            char16_t c = units == 1 ? static_cast<char16_t>(out[0]) : kReplacement;
            if (c >= 0xE000 && c <= 0xF8FF)
                c = kReplacement;
            table[static_cast<size_t>(b)] = c;
            if (b >= 0x80 && b <= 0x9F && c != static_cast<char16_t>(b))
                definesC1Range = true;
        }
        if (definesC1Range) {
            for (int b = 0x80; b <= 0x9F; ++b) {
                if (table[static_cast<size_t>(b)] == static_cast<char16_t>(b))
                    table[static_cast<size_t>(b)] = kReplacement;
            }
        }
        for (int b = 255; b >= 0; --b) {
            if (table[static_cast<size_t>(b)] != kReplacement)
                bytesOf.insert(table[static_cast<size_t>(b)], static_cast<char>(b));
        }
    }

    // A lead byte takes its partner with it; a sequence that does not decode gives U+FFFD for
    // its first byte, and decoding goes on with the next one.
    char16_t* decodeMultiByte(QByteArrayView bytes, char16_t* out) const {
        const char* data = bytes.data();
        const int size = static_cast<int>(bytes.size());
        if (size == 0)
            return out;
        const int whole = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, data, size,
                                              reinterpret_cast<wchar_t*>(out), size);
        if (whole > 0)
            return out + whole;
        for (int i = 0; i < size;) {
            const bool lead = IsDBCSLeadByteEx(page, static_cast<BYTE>(data[i]));
            const int length = lead && i + 1 < size ? 2 : 1;
            const int units = decodeStrict(page, data + i, length, reinterpret_cast<wchar_t*>(out), length);
            if (units > 0) {
                out += units;
                i += length;
            } else {
                *out++ = kReplacement;
                ++i;
            }
        }
        return out;
    }

    // Windows would write a character beyond the BMP as two "?": it counts as one, as on Linux.
    QByteArray encodeMultiByte(const QString& text) const {
        QByteArray result;
        QString run;
        const auto flush = [&] {
            if (run.isEmpty())
                return;
            const auto* wide = reinterpret_cast<const wchar_t*>(run.utf16());
            const int length = static_cast<int>(run.size());
            const DWORD flags = page == kGb18030 ? 0 : WC_NO_BEST_FIT_CHARS;
            const char* fallback = page == kGb18030 ? nullptr : "?";
            const int size = WideCharToMultiByte(page, flags, wide, length, nullptr, 0, fallback, nullptr);
            const qsizetype start = result.size();
            result.resize(start + size);
            WideCharToMultiByte(page, flags, wide, length, result.data() + start, size, fallback, nullptr);
            run.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (pair && page == kGb18030) {
                run += c;
                run += text[++i];
            } else if (pair || c.isSurrogate()) {
                flush();
                result += '?';
                i += pair ? 1 : 0;
            } else {
                run += c;
            }
        }
        flush();
        return result;
    }
};

CodePage::CodePage(const QByteArray& name) : impl_(std::make_unique<Impl>()) {
    impl_->name = name;
    impl_->page = namedCodePage(name.toUpper());
    if (impl_->page == 0 || !IsValidCodePage(impl_->page))
        throw std::runtime_error("Unbekannte Codepage: " + name.toStdString());
    if (impl_->page == kUtf8)
        return;
    CPINFO info{};
    if (!GetCPInfo(impl_->page, &info))
        throw std::runtime_error("Unbekannte Codepage: " + name.toStdString());
    if (info.MaxCharSize == 1)
        impl_->buildTable();
    else
        impl_->kind = Impl::Kind::MultiByte;
}

CodePage::~CodePage() = default;

const CodePage& CodePage::ansi() {
    static const CodePage page = [] {
        const UINT acp = GetACP();
        const QByteArray name = acp == kUtf8 ? QByteArrayLiteral("UTF-8") : "WINDOWS-" + QByteArray::number(acp);
        try {
            return CodePage(name);
        } catch (const std::runtime_error&) {
            return CodePage(QByteArrayLiteral("UTF-8"));
        }
    }();
    return page;
}

QByteArray CodePage::name() const {
    return impl_->name;
}

bool CodePage::isUtf8() const {
    return impl_->kind == Impl::Kind::Utf8;
}

const char16_t* CodePage::byteTable() const {
    return impl_->kind == Impl::Kind::SingleByte ? impl_->table.data() : nullptr;
}

char16_t* CodePage::toUnicode(QByteArrayView bytes, char16_t* out) const {
    switch (impl_->kind) {
    case Impl::Kind::Utf8:
        return reinterpret_cast<char16_t*>(impl_->utf8.appendToBuffer(reinterpret_cast<QChar*>(out), bytes));
    case Impl::Kind::SingleByte:
        for (const char byte : bytes)
            *out++ = impl_->table[static_cast<unsigned char>(byte)];
        return out;
    case Impl::Kind::MultiByte:
        break;
    }
    return impl_->decodeMultiByte(bytes, out);
}

QByteArray CodePage::fromUnicode(const QString& text) const {
    switch (impl_->kind) {
    case Impl::Kind::Utf8:
        return text.toUtf8();  // a lone surrogate becomes "?"
    case Impl::Kind::SingleByte: {
        QByteArray result;
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;  // one "?" for the pair
            result += impl_->bytesOf.value(c.unicode(), '?');
        }
        return result;
    }
    case Impl::Kind::MultiByte:
        break;
    }
    return impl_->encodeMultiByte(text);
}

}  // namespace quillon
