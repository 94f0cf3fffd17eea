#include "hotkey/file_list_box.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/file_names.h"

namespace quillon {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// A wildcard pattern ('*' any run of characters, '?' any one) against a whole name, letter case
// ignored.
bool matchesWildcard(QStringView pattern, QStringView name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;  // last '*' seen, and where in the name its run ends for now
    qsizetype starRunEnd = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            starRunEnd = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starRunEnd;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

}  // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), watcher_(new QFileSystemWatcher(this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileListBox::followFolderChange);
}

void FileListBox::setMask(const QString& mask) {
    if (mask == mask_)
        return;
    mask_ = mask;
    if (created_)
        readFolder();
}

void FileListBox::Update() {
    readFolder();
}

namespace {

std::filesystem::path fileNameOf(const QListWidgetItem* item) {
    return item->data(Qt::UserRole).value<std::filesystem::path>();
}

}  // namespace

QString FileListBox::selectedName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

std::filesystem::path FileListBox::selectedFileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? std::filesystem::path() : fileNameOf(selected.front());
}

QListWidgetItem* FileListBox::entryOf(const std::filesystem::path& fileName) const {
    for (int row = 0; row < count(); ++row)
        if (fileNameOf(item(row)) == fileName)
            return item(row);
    return nullptr;
}

void FileListBox::setEntryHeight(int pixels) {
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(pixels, this));
}

void FileListBox::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    if (!created_) {
        created_ = true;
        readFolder();
    }
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit Click();
}

void FileListBox::notePress(QMouseEvent* event) {
    const QListWidgetItem* item = itemAt(event->position().toPoint());
    pressedOnEntry_ = event->button() == Qt::LeftButton && item != nullptr;
    pressedFileName_ = pressedOnEntry_ ? fileNameOf(item) : std::filesystem::path();
}

void FileListBox::mousePressEvent(QMouseEvent* event) {
    notePress(event);
    QListWidget::mousePressEvent(event);
}

// The second press of a double click is a click of its own, as on the first press.
void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    notePress(event);
    QListWidget::mouseDoubleClickEvent(event);
}

// While the picker types a long text, the user's next click waits; a busy desktop may then
// deliver the release of a click at the place of the next one, as a move with the button held.
// Were the selection to follow it, that release would type the next entry, and its own click
// type it again. So only the press chooses.
void FileListBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        return;
    QListWidget::mouseMoveEvent(event);
}

// A click counts when the button comes up, so the target gets its keys with no button held;
// a click on the entry that is already selected counts too. It is the entry pressed on, wherever
// the release is, and none when that file went from the list meanwhile.
void FileListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressedOnEntry_)
        return;
    pressedOnEntry_ = false;
    QListWidgetItem* pressed = entryOf(pressedFileName_);
    if (!pressed)
        return;
    if (currentItem() != pressed || !pressed->isSelected())
        setCurrentItem(pressed);
    emit Click();
}

QString FileListBox::folder() const {
    const qsizetype slash = mask_.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : mask_.left(slash + 1);
}

void FileListBox::readFolder() {
    const QString pattern = mask_.mid(mask_.lastIndexOf(QLatin1Char('/')) + 1);
    clear();
    for (ListedFile& file : listMatchingFiles(folder(), pattern)) {
        auto* entry = new QListWidgetItem(file.name, this);
        entry->setData(Qt::UserRole, QVariant::fromValue(std::move(file.fileName)));
    }
    watchFolder();
}

// A change the list did not ask for: the user's selection stays where its file still is.
void FileListBox::followFolderChange() {
    const std::filesystem::path selected = selectedFileName();
    readFolder();
    if (selected.empty())
        return;
    if (QListWidgetItem* found = entryOf(selected))
        setCurrentItem(found);
}

// The folder itself while it exists; while it is missing, the folder above, so that the list
// fills once the folder is made.
void FileListBox::watchFolder() {
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    const QFileInfo listed(QDir::cleanPath(folder()));
    const QString watched = listed.isDir() ? listed.absoluteFilePath() : listed.absolutePath();
    if (QFileInfo(watched).isDir())
        watcher_->addPath(watched);
}

std::vector<ListedFile> listMatchingFiles(const QString& folder, const QString& pattern) {
    std::vector<ListedFile> files;
    std::error_code error;
    std::filesystem::directory_iterator entries(systemPath(folder), error);
    for (const auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        std::filesystem::path fileName = entries->path().filename();
        QString name = readableName(fileName);
        std::error_code typeError;
        if (name.startsWith(QLatin1Char('.')) || !entries->is_regular_file(typeError))
            continue;
        if (matchesWildcard(pattern, name))
            files.push_back({std::move(name), std::move(fileName)});
    }

    // Alphabetical as a German reader expects it (Ä beside A, letter case ignored); names that
    // differ only in case, or read alike, keep a fixed order.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, ListedFile>> keyed;
    keyed.reserve(files.size());
    for (ListedFile& file : files)
        keyed.emplace_back(collator.sortKey(file.name), std::move(file));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        if (order != 0)
            return order < 0;
        return a.second.name != b.second.name ? a.second.name < b.second.name : a.second.fileName < b.second.fileName;
    });
    std::vector<ListedFile> sorted;
    sorted.reserve(files.size());
    for (auto& [key, file] : keyed)
        sorted.push_back(std::move(file));
    return sorted;
}

}  // namespace quillon
