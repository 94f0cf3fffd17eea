#include "data/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <stdexcept>

namespace quillon {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "UTF-8" || n == "UTF8";
}

}  // namespace

// Single-byte code pages convert through a table built once with iconv; UTF-8 goes through Qt's
// own converter, which already has the Windows replacement semantics.
struct CodePage::Impl {
    QByteArray name;
    bool utf8 = false;
    std::array<char16_t, 256> toUnicode{};
    iconv_t fromUnicode = reinterpret_cast<iconv_t>(-1);
};

CodePage::CodePage(const QByteArray& name) : impl_(std::make_unique<Impl>()) {
    impl_->name = name;
    impl_->utf8 = isUtf8Name(name);
    if (impl_->utf8)
        return;
    iconv_t decode = iconv_open("UTF-16LE", name.constData());
    impl_->fromUnicode = iconv_open(name.constData(), "UTF-16LE");
    if (decode == reinterpret_cast<iconv_t>(-1) || impl_->fromUnicode == reinterpret_cast<iconv_t>(-1)) {
        if (decode != reinterpret_cast<iconv_t>(-1))
            iconv_close(decode);
        throw std::runtime_error("Unbekannte Codepage: " + name.toStdString());
    }
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(decode, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(decode, &inPtr, &inLeft, &outPtr, &outLeft);
        impl_->toUnicode[b] = (r == static_cast<size_t>(-1) || outLeft != sizeof out - 2)
                                  ? kReplacement
                                  : static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                          (static_cast<unsigned char>(out[1]) << 8));
    }
    iconv_close(decode);
}

CodePage::~CodePage() {
    if (impl_ && impl_->fromUnicode != reinterpret_cast<iconv_t>(-1))
        iconv_close(impl_->fromUnicode);
}

const CodePage& CodePage::ansi() {
    static const CodePage page([] {
        std::setlocale(LC_CTYPE, "");
        const QByteArray codeset = nl_langinfo(CODESET);
        return codeset.isEmpty() || codeset == "ANSI_X3.4-1968" ? QByteArray("UTF-8") : codeset;
    }());
    return page;
}

QByteArray CodePage::name() const {
    return impl_->name;
}

QString CodePage::toUnicode(QByteArrayView bytes) const {
    if (impl_->utf8)
        return QString::fromUtf8(bytes);
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = impl_->toUnicode[static_cast<unsigned char>(bytes[i])];
    return result;
}

QByteArray CodePage::fromUnicode(const QString& text) const {
    if (impl_->utf8)
        return text.toUtf8();
    QByteArray result;
    result.reserve(text.size());
    iconv_t cd = impl_->fromUnicode;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // One code unit (or surrogate pair) at a time, so that a character the code page lacks
    // becomes "?" and the rest goes on.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype units = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(text.constData() + i));
        size_t inLeft = static_cast<size_t>(units) * 2;
        char out[16];
        char* outPtr = out;
        size_t outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            result.append('?');
        } else {
            result.append(out, static_cast<qsizetype>(sizeof out - outLeft));
        }
        i += units - 1;
    }
    return result;
}

}  // namespace quillon
