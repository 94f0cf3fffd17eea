// The help file's context tables as they may be found: /#IVB (context number -> offset),
// /#STRINGS (the names) and /#SYSTEM (the default topic). The input is
//   context number (4 bytes LE) | length of /#IVB (2 bytes LE) | /#IVB |
//   length of /#STRINGS (2 bytes LE) | /#STRINGS | /#SYSTEM (the rest),
// each length cut to what is left. The readers must stay within the bytes they are given and
// give only names those bytes hold.
#include <QSet>

#include "fuzz_support.h"
#include "toolkit/help_file.h"

using namespace quillon;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint32_t number(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes && at_ < size_; ++i)
            value |= static_cast<std::uint32_t>(data_[at_++]) << (8 * i);
        return value;
    }
    QByteArray take(std::size_t length) {
        length = std::min(length, size_ - at_);
        const QByteArray bytes = fuzz::bytesOf(data_ + at_, length);
        at_ += length;
        return bytes;
    }
    QByteArray rest() { return take(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// An archive that holds a few topics.
bool inArchive(const QString& path) {
    static const QSet<QString> topics{"/start.htm", "/hilfe/einstellungen.htm", "/a"};
    return topics.contains(path);
}

void checkTopic(const QByteArray& storedName) {
    const QString topic = topicInArchive(storedName, inArchive);
    if (topic.isEmpty())
        return;
    FUZZ_CHECK(inArchive(topic));
    QString name = QString::fromUtf8(storedName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    FUZZ_CHECK(name.endsWith(topic) || (QLatin1Char('/') + name).endsWith(topic));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint32_t context = input.number(4);
    const QByteArray ivb = input.take(input.number(2));
    const QByteArray strings = input.take(input.number(2));
    const QByteArray system = input.rest();

    if (const std::optional<QByteArray> name = contextTopicName(ivb, strings, context)) {
        FUZZ_CHECK(!name->contains('\0'));
        FUZZ_CHECK(strings.contains(*name));
        checkTopic(*name);
    }
    if (const std::optional<QByteArray> name = systemDefaultTopic(system)) {
        FUZZ_CHECK(!name->contains('\0'));
        FUZZ_CHECK(system.contains(*name));
        checkTopic(*name);
    }
    checkTopic(system);
    return 0;
}
