#pragma once

// The drop-down list's entries without any display: the list with its selection and shown
// text, the tag mode in which items are added as "code=text" with the codes in a table of 100
// slots running parallel to the first 100 entries, the code search, the list-file format and
// the size snapping of the control. The widget mirrors the entries into its inner list and
// turns the callbacks into its events.

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace controls {

class ComboModel
{
public:
    static constexpr int kSlots = 100;
    static constexpr int kLineLimit = 80;

    // Raised when the selection moves to another entry (the shown text already follows it).
    std::function<void()> onPick;
    // Raised when the shown text changes, and once more at the end of the list operations.
    std::function<void()> onChange;

    // Splits "code=text": trims the item (written back), drops a leading or a trailing lone
    // "=", and gives the trimmed code and text; false (code and text both the item) when the
    // item has no split point.
    static bool SplitTagItem(QString& item, QString* code, QString* text);

    bool TagMode() const { return m_tagMode; }
    void SetTagMode(bool on) { m_tagMode = on; }
    const QStringList& Entries() const { return m_entries; }
    int ListCount() const { return int(m_entries.size()); }
    int ListIndex() const { return m_listIndex; }
    QString ShownText() const { return m_shown; }
    void SetShownText(const QString& text);
    QString Code(int slot) const { return slot >= 0 && slot < kSlots ? m_codes[size_t(slot)] : QString(); }
    int HighestSlot() const { return m_highest; }
    int CurrentPosition() const { return m_current; }
    QString CodeBuffer() const { return m_codeBuffer; }

    // false when the position is outside -1 .. the last entry (nothing changes).
    bool SetListIndex(int index);
    // Adds an entry (see AddEntry); returns false when the item was empty.
    bool AddItem(QString& item, std::optional<int> position = std::nullopt);
    void UpdateItem(QString& item, int position);
    QString GetItem(std::optional<int> position = std::nullopt) const;
    // false when the position is beyond the last entry (nothing changes).
    bool RemoveItem(std::optional<int> position = std::nullopt);
    QString GetTagCode() const;
    bool SetTagCode(const QString& code, int& startingFromIndex);
    // Empties the list; the shown text and the code table stay, only the highest slot resets.
    void Clear();

    // The list file's text (CR LF lines); and reading one: false, with the list unchanged,
    // when no entry line is found.
    QString FileText() const;
    bool LoadFileText(const QString& text);
    bool SaveToFile(const QString& path) const;
    bool LoadedFromFile(const QString& path);
    // The file used when FileName is empty: "<program folder>/Combo.Txt".
    static QString ListFilePath(const QString& fileName, const QString& programFolder);

    // The control's size in twips after its snapping rules: width at least 400; height 10 below
    // 220 and 440 otherwise.
    static QSize SnapSizeTwips(QSize twips);

private:
    bool AddEntry(QString& item, std::optional<int> position);
    void InsertEntry(int position, const QString& text);
    void ShowSelection();

    QStringList m_entries;
    std::array<QString, kSlots> m_codes;
    int m_highest = 0;
    int m_current = 0;
    int m_listIndex = -1;
    bool m_tagMode = false;
    QString m_shown;
    QString m_codeBuffer;
};

} // namespace controls
