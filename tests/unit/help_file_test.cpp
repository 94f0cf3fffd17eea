/*
 * Feeds small hand-built byte tables to the help lookups, then opens the real help file once. Two
 * helpers write the little-endian numbers and entries, so each case can damage one exact place: a
 * count, an offset, an end. The lookups answer a missing or damaged value with nullopt or an empty
 * name. The last test joins the steps: a context number gives a topic, and the topic gives its
 * page.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <optional>

#include "support/temp_folder.h"
#include "toolkit/help_file.h"

namespace quillon {
namespace {

QByteArray le32(quint32 v) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return bytes;
}

// An entry is a two-byte code, a two-byte length and the data, low byte first. The length field
// holds sizes up to 65535.
QByteArray entry(quint16 code, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(static_cast<char>(code & 0xFF)).append(static_cast<char>(code >> 8));
    bytes.append(static_cast<char>(data.size() & 0xFF)).append(static_cast<char>(data.size() >> 8));
    return bytes + data;
}

// The first number is the byte length of the pairs behind it, each a context and an offset into
// the strings. With 150 the second pair gives offset 18: one zero byte, 16 characters and their
// zero byte come before it. A count of 4000 over a single pair is cut to what is there, and a name
// without a zero byte ends with the block.
TEST(HelpContextMap, NumbersLeadToTheirNamesAndDamagedTablesToNone) {
    const QByteArray strings("\0/tmp/b/start.htm\0/tmp/b/zwei.htm\0", 34);
    const QByteArray ivb = le32(16) + le32(100) + le32(1) + le32(150) + le32(18);
    struct Case {
        const char* name;
        QByteArray ivb;
        QByteArray strings;
        quint32 context;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"first", ivb, strings, 100, QByteArray("/tmp/b/start.htm")},
        {"second", ivb, strings, 150, QByteArray("/tmp/b/zwei.htm")},
        {"unmapped", ivb, strings, 200, std::nullopt},
        {"count larger than the table", le32(4000) + le32(100) + le32(1), strings, 100, QByteArray("/tmp/b/start.htm")},
        {"pair cut short", le32(16) + le32(100) + le32(1) + le32(150), strings, 150, std::nullopt},
        {"offset past the strings", le32(8) + le32(100) + le32(500), strings, 100, std::nullopt},
        {"name without end", le32(8) + le32(100) + le32(1), QByteArray("\0/a.htm", 7), 100, QByteArray("/a.htm")},
        {"too short", QByteArray("\x08\0", 2), strings, 100, std::nullopt},
        {"empty", QByteArray(), QByteArray(), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contextTopicName(c.ivb, c.strings, c.context), c.expected);
    }
}

TEST(HelpSystemTable, DefaultTopicIsFoundBehindOtherEntriesAndNotPastTheEnd) {
    // Four bytes of version come before the first entry.
    const QByteArray version = le32(3);
    EXPECT_EQ(systemDefaultTopic(version + entry(10, le32(0)) + entry(2, QByteArray("start.htm\0", 10))),
              QByteArray("start.htm"));
    EXPECT_EQ(systemDefaultTopic(version + entry(3, "Titel")), std::nullopt);
    QByteArray cut = version + entry(2, QByteArray("start.htm\0", 10));
    // Ten bytes are claimed but seven remain, so the result is nullopt and not the partial name
    // "start.h".
    cut.chop(3);  // the entry claims more bytes than there are
    EXPECT_EQ(systemDefaultTopic(cut), std::nullopt);
    EXPECT_EQ(systemDefaultTopic(QByteArray("\x03\0", 2)), std::nullopt);
}

// Leading folders are dropped until the rest is in the archive: "C:\hilfe\bilder\logo.png" ends as
// "/bilder/logo.png", with backslashes turned into slashes.
TEST(HelpTopicNames, StoredNamesAreMatchedByTheirTail) {
    const QSet<QString> archive = {QStringLiteral("/start.htm"), QStringLiteral("/bilder/logo.png")};
    const auto exists = [&](const QString& name) { return archive.contains(name); };
    const std::pair<QByteArray, QString> cases[] = {
        {"/tmp/quillon-help/start.htm", "/start.htm"},
        {"start.htm", "/start.htm"},
        {"C:\\hilfe\\bilder\\logo.png", "/bilder/logo.png"},
        {"/tmp/quillon-help/fehlt.htm", ""},
        {"/tmp/", ""},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(topicInArchive(stored, exists), expected);
    }
}

// The help file of the build in a folder whose name the ANSI code page of a German Windows cannot
// hold (a Polish user name): it opens and its topics read as anywhere else.
TEST(HelpFile, OpensInAFolderOfAnyName) {
    TempFolder folder;
    const QString dir = folder.path(QStringLiteral("Łukasz Ωμέγα"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString copy = dir + QStringLiteral("/Quillon-Hilfe.chm");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BUILT_HELP_FILE), copy));
    const HelpFile help(copy);
    const QString topic = help.topicFor(100);
    // Reading makes sense only with a topic, so the test stops here if the number leads nowhere.
    ASSERT_FALSE(topic.isEmpty());
    const std::optional<QByteArray> page = help.read(topic);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->contains("<html") || page->contains("<HTML")) << page->left(200).toStdString();
}

}  // namespace
}  // namespace quillon
