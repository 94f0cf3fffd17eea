#pragma once

#include <QListWidget>
#include <QString>
#include <filesystem>
#include <vector>

class QFileSystemWatcher;

namespace quillon {

// The picker's list of files: the mask holds a folder and a wildcard pattern ("…/Mustertexte/*.txt").
// It lists the names of the matching files of that folder, pattern matched without regard to
// case, sorted; folders and hidden files are left out, a missing folder gives an empty list.
// The folder is read when the list is shown for the first time, when the mask changes and on
// Update(); setting the mask it already has reads nothing. Once read, the list follows the
// folder: a file saved, renamed or deleted there is listed or gone without a further command
// (the selected entry stays selected while its file is there).
// Click fires whenever the user selects an entry, by mouse or keyboard, and again for a click
// on the entry that is already selected. A mouse click selects the entry it pressed on: moving
// with the button held does not take the selection along.
class FileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString mask() const { return mask_; }
    void setMask(const QString& mask);
    // Reads the folder again.
    void Update();
    // The selected entry's name as the user reads it, empty when none is selected.
    QString selectedName() const;
    // The same as the folder holds it, to open the file by (see file_names.h); empty when none
    // is selected.
    std::filesystem::path selectedFileName() const;
    // Every entry this many pixels high.
    void setEntryHeight(int pixels);

signals:
    void Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString folder() const;
    void readFolder();
    void followFolderChange();
    void watchFolder();
    void notePress(QMouseEvent* event);
    QListWidgetItem* entryOf(const std::filesystem::path& fileName) const;

    QString mask_;
    QFileSystemWatcher* watcher_;
    bool created_ = false;
    bool pressedOnEntry_ = false;
    std::filesystem::path pressedFileName_;  // the entry the left button went down on
};

// A file of the list: its name as the user reads it, and as the folder holds it.
struct ListedFile {
    QString name;
    std::filesystem::path fileName;
};

// The files in `folder` that a list with this pattern shows, in its order.
std::vector<ListedFile> listMatchingFiles(const QString& folder, const QString& pattern);

}  // namespace quillon
