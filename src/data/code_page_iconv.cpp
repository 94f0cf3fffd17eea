#include "data/code_page.h"

// The code page conversions of Linux, through iconv.

#include <QStringDecoder>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quillon {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvFailed = static_cast<size_t>(-1);

bool isUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "UTF-8" || n == "UTF8";
}

void resetState(iconv_t cd) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
}

QByteArray localeCodeSet() {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (locale == locale_t{})
        return {};
    const QByteArray codeSet = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeSet;
}

}  // namespace

// Three ways to decode: UTF-8 through Qt's converter; a single-byte code page through a table
// built once with iconv; a multi-byte code set (EUC, GB18030, ...) through iconv itself.
// Encoding always goes through iconv (or Qt for UTF-8).
struct CodePage::Impl {
    enum class Kind { Utf8, SingleByte, MultiByte };

    QByteArray name;
    Kind kind = Kind::Utf8;
    std::array<char16_t, 256> table{};
    iconv_t decoder = kNoConverter;  // multi-byte code sets only
    iconv_t encoder = kNoConverter;
    // Stateless: an incomplete sequence at the end of one call becomes U+FFFD instead of
    // waiting for the next call. ConvertInitialBom: a byte-order mark is kept as a character.
    QStringDecoder utf8{QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};

    ~Impl() {
        if (decoder != kNoConverter)
            iconv_close(decoder);
        if (encoder != kNoConverter)
            iconv_close(encoder);
    }

    // Fills the table byte by byte; a byte that starts a longer sequence makes it multi-byte.
    void buildTable(iconv_t cd) {
        kind = Kind::SingleByte;
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char16_t out[4];
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            resetState(cd);
            const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const size_t units = (sizeof out - outLeft) / 2;
            if (r == kIconvFailed && errno == EINVAL) {
                kind = Kind::MultiByte;
                return;
            }
            if (r == kIconvFailed) {
                table[static_cast<size_t>(b)] = kReplacement;
            } else if (units == 1) {
                table[static_cast<size_t>(b)] = out[0];
            } else {
                kind = Kind::MultiByte;
                return;
            }
        }
    }

    char16_t* decodeWithIconv(QByteArrayView bytes, char16_t* out) const {
        resetState(decoder);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = static_cast<size_t>(bytes.size());
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = inLeft * sizeof(char16_t);
        while (inLeft > 0) {
            if (iconv(decoder, &in, &inLeft, &outPtr, &outLeft) != kIconvFailed)
                break;
            if (errno == E2BIG || outLeft < sizeof(char16_t))
                break;
            // An undecodable byte, or an incomplete sequence at the end: U+FFFD per byte.
            std::memcpy(outPtr, &kReplacement, sizeof kReplacement);
            outPtr += sizeof kReplacement;
            outLeft -= sizeof kReplacement;
            ++in;
            --inLeft;
            resetState(decoder);
        }
        iconv(decoder, nullptr, nullptr, &outPtr, &outLeft);
        return reinterpret_cast<char16_t*>(outPtr);
    }
};

CodePage::CodePage(const QByteArray& name) : impl_(std::make_unique<Impl>()) {
    impl_->name = name;
    if (isUtf8Name(name))
        return;
    impl_->encoder = iconv_open(name.constData(), "UTF-16LE");
    impl_->decoder = iconv_open("UTF-16LE", name.constData());
    if (impl_->encoder == kNoConverter || impl_->decoder == kNoConverter)
        throw std::runtime_error("Unbekannte Codepage: " + name.toStdString());
    impl_->buildTable(impl_->decoder);
    if (impl_->kind == Impl::Kind::SingleByte) {
        iconv_close(impl_->decoder);
        impl_->decoder = kNoConverter;
    }
}

CodePage::~CodePage() = default;

const CodePage& CodePage::ansi() {
    static const CodePage page = [] {
        const QByteArray name = nameForLocaleCodeSet(localeCodeSet());
        try {
            return CodePage(name);
        } catch (const std::runtime_error&) {
            // A locale whose code set iconv does not know: UTF-8 rather than no conversion.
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
    return impl_->decodeWithIconv(bytes, out);
}

QByteArray CodePage::fromUnicode(const QString& text) const {
    if (impl_->kind == Impl::Kind::Utf8)
        return text.toUtf8();  // a lone surrogate becomes "?"
    const iconv_t cd = impl_->encoder;
    resetState(cd);
    QByteArray result;
    qsizetype written = 0;
    const auto makeRoom = [&](qsizetype bytes) {
        if (result.size() - written < bytes)
            result.resize(std::max(result.size() * 2, written + bytes));
    };
    makeRoom(text.size() + 16);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        char* outPtr = result.data() + written;
        size_t outLeft = static_cast<size_t>(result.size() - written);
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = outPtr - result.data();
        if (r != kIconvFailed)
            break;
        if (errno == E2BIG) {
            makeRoom(result.size());
            continue;
        }
        // A character the code page lacks (EILSEQ), or a lone surrogate at the end (EINVAL):
        // "?" in its place, a surrogate pair counting as one character.
        makeRoom(1);
        result[written++] = '?';
        const auto* unit = reinterpret_cast<const char16_t*>(in);
        const bool pair = inLeft >= 4 && QChar::isHighSurrogate(unit[0]) && QChar::isLowSurrogate(unit[1]);
        const size_t skip = pair ? 4 : 2;
        in += skip;
        inLeft -= skip;
    }
    // What a stateful code set still owes at the end (e.g. a shift back to ASCII).
    for (;;) {
        char* outPtr = result.data() + written;
        size_t outLeft = static_cast<size_t>(result.size() - written);
        const size_t r = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        written = outPtr - result.data();
        if (r != kIconvFailed || errno != E2BIG)
            break;
        makeRoom(result.size());
    }
    result.truncate(written);
    return result;
}

}  // namespace quillon
