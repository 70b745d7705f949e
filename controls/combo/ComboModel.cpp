/*
 * Adds, moves and finds the entries of a drop-down list, keeping the code slots in step with the
 * first entries. AddItem and LoadFileText both store through AddEntry, which records the position
 * in m_current; AddItem then selects that position, while loading a file selects nothing.
 * SetListIndex moves the selection, refreshes the shown text and then the code buffer. The
 * callbacks run inside these calls, so a handler can change the model before the caller continues.
 */
#include "controls/combo/ComboModel.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"

namespace controls {

bool ComboModel::SplitTagItem(QString& item, QString* code, QString* text)
{
    item = item.trimmed();
    int k = int(item.indexOf(QLatin1Char('='))) + 1; // 1-based, 0 when none
    const int n = int(item.size());
    // A lone "=" is dropped without a second search, so "=a=b" becomes "a=b" and counts as
    // unsplit, while "a=b=" still splits at its first "=" into "a" and "b=".
    if (k == 1) {
        item.remove(0, 1);
        k = 0;
    } else if (k > 0 && k == n) {
        item.chop(1);
        k = 0;
    }
    // For "12 = Beijing" k is 4: the code comes from the first 3 characters and the text from
    // offset 4, both trimmed.
    if (k > 0) {
        if (code)
            *code = item.left(k - 1).trimmed();
        if (text)
            *text = item.mid(k).trimmed();
        return true;
    }
    if (code)
        *code = item;
    if (text)
        *text = item;
    return false;
}

void ComboModel::SetShownText(const QString& text)
{
    // An unchanged text raises no onChange here, which also ends the loop if a handler sets the
    // same text again.
    if (text == m_shown)
        return;
    m_shown = text;
    if (onChange)
        onChange();
}

void ComboModel::ShowSelection()
{
    SetShownText(m_listIndex >= 0 && m_listIndex < ListCount() ? m_entries[m_listIndex] : QString());
}

bool ComboModel::SetListIndex(int index)
{
    if (index < -1 || index >= ListCount())
        return false;
    // Selecting the current entry again raises no onPick but still refreshes the shown text and
    // the code buffer below. Index -1 only deselects: text and buffer stay.
    if (index != m_listIndex) {
        m_listIndex = index;
        if (index >= 0) {
            ShowSelection();
            if (onPick)
                onPick();
        }
    }
    // m_listIndex is read again instead of index, because the onPick handler may have moved the
    // selection.
    if (m_listIndex >= 0) {
        ShowSelection();
        m_codeBuffer = m_tagMode && m_listIndex < kSlots ? m_codes[size_t(m_listIndex)] : QString();
    }
    return true;
}

void ComboModel::InsertEntry(int position, const QString& text)
{
    m_entries.insert(position, text);
    // Without this shift, inserting at the selected position would leave the index equal to the
    // new entry's, and AddItem's SetListIndex would see no change and raise no onPick.
    if (m_listIndex >= position)
        ++m_listIndex; // the selected entry moved one place down with the others
}

bool ComboModel::AddEntry(QString& item, std::optional<int> position)
{
    if (m_tagMode) {
        QString code, text;
        SplitTagItem(item, &code, &text);
        // SplitTagItem has rewritten item by now, so blanks or a lone "=" also count as empty.
        if (item.isEmpty())
            return false;
        if (!position) {
            m_entries.append(text);
            const int p = ListCount() - 1;
            if (p < kSlots) {
                m_codes[size_t(p)] = code;
                m_highest = p;
            }
            m_current = p;
            return true;
        }
        const int q = *position;
        InsertEntry(q, text);
        if (q < kSlots) {
            const int d = qBound(0, q, m_highest);
            // Runs downwards so that each code is copied before its slot is overwritten. It starts
            // at slot 98 at most, so with a full table the code in slot 99 drops out.
            for (int i = qMin(m_highest, kSlots - 2); i >= d; --i)
                m_codes[size_t(i + 1)] = m_codes[size_t(i)];
            m_codes[size_t(d)] = code;
            m_highest = qMin(m_highest + 1, kSlots - 1);
        }
        m_current = q;
        return true;
    }
    // Plain mode does not trim, so an item of blanks is accepted here.
    if (item.isEmpty())
        return false;
    if (position) {
        InsertEntry(*position, item);
        m_current = *position;
    } else {
        m_entries.append(item);
        m_current = ListCount() - 1;
    }
    return true;
}

bool ComboModel::AddItem(QString& item, std::optional<int> position)
{
    std::optional<int> at;
    if (position) {
        // A negative position inserts at 0; one at or past the end leaves `at` unset, which makes
        // AddEntry append.
        const int p = qMax(0, *position);
        if (p < ListCount())
            at = p;
    }
    const bool added = AddEntry(item, at);
    // After an empty item the position of the last add or update is selected again, when it
    // still exists.
    SetListIndex(m_current);
    ShowSelection();
    if (onChange)
        onChange();
    return added;
}

void ComboModel::UpdateItem(QString& item, int position)
{
    if (position < 0 || position >= ListCount())
        return;
    if (m_tagMode) {
        if (position >= kSlots || position > m_highest) {
            m_entries[position] = item;
        } else {
            QString code, text;
            SplitTagItem(item, &code, &text);
            m_entries[position] = text;
            m_codes[size_t(position)] = code;
            m_current = position;
        }
    } else {
        m_entries[position] = item;
    }
    // Whichever entry was updated, the shown text goes back to the selected entry's, or to empty
    // when nothing is selected.
    ShowSelection();
    if (onChange)
        onChange();
}

QString ComboModel::GetItem(std::optional<int> position) const
{
    int p;
    if (!position) {
        if (m_entries.isEmpty())
            return QString();
        p = ListCount() - 1;
    } else {
        p = qMax(0, *position);
    }
    const QString text = p < ListCount() ? m_entries[p] : QString();
    if (m_tagMode && p < kSlots)
        return m_codes[size_t(p)] + QLatin1Char('=') + text;
    return text;
}

bool ComboModel::RemoveItem(std::optional<int> position)
{
    int p;
    if (!position) {
        if (m_entries.isEmpty())
            return true;
        p = ListCount() - 1;
    } else {
        p = qMax(0, *position);
    }
    if (p >= ListCount())
        return false;
    if (m_tagMode && m_highest > 0 && p <= m_highest) {
        // Each slot from p takes its successor's code: removing entry 2 of a, b, c, d, e moves d
        // to slot 2 and e to slot 3. Slot 99 has no successor and is emptied.
        for (int i = p; i <= m_highest; ++i)
            m_codes[size_t(i)] = i + 1 < kSlots ? m_codes[size_t(i + 1)] : QString();
    }
    m_entries.removeAt(p);
    // The selection follows its entry down; removing the selected entry deselects without touching
    // the shown text.
    if (m_listIndex == p)
        m_listIndex = -1;
    else if (m_listIndex > p)
        --m_listIndex;
    if (onChange)
        onChange();
    return true;
}

QString ComboModel::GetTagCode() const
{
    if (m_tagMode && m_listIndex >= 0 && m_listIndex < kSlots)
        return m_codes[size_t(m_listIndex)];
    return QString();
}

bool ComboModel::SetTagCode(const QString& code, int& startingFromIndex)
{
    // Bounded by the entry count as well as the table, so codes left in slots past the last entry
    // are not found.
    const int last = qMin(ListCount() - 1, kSlots - 1);
    int start = startingFromIndex;
    // One call searches from start to last without wrapping; the wrap happens between calls,
    // through the index handed back.
    if (start > last || start < 0)
        start = 0;
    const QString key = code.trimmed().toUpper();
    m_codeBuffer = key;
    int match = -1;
    if (!key.isEmpty()) {
        for (int i = start; i <= last; ++i)
            if (m_codes[size_t(i)].toUpper() == key) {
                match = i;
                break;
            }
    }
    if (match >= 0) {
        // On a match this replaces the upper-case key in m_codeBuffer with the code as stored;
        // after a miss the key stays there.
        SetListIndex(match);
        ShowSelection();
        // With last at 1, a match at 0 hands back 1 and a match at 1 hands back 0. A miss leaves
        // the caller's index alone.
        startingFromIndex = match + 1 > last ? 0 : match + 1;
    } else {
        m_listIndex = -1;
        SetShownText(QString());
    }
    if (onChange)
        onChange();
    return match >= 0;
}

void ComboModel::Clear()
{
    m_entries.clear();
    m_listIndex = -1;
    m_highest = 0;
}

QString ComboModel::FileText() const
{
    QString out;
    for (int i = 0; i < ListCount(); ++i) {
        if (m_tagMode && i < kSlots)
            out += m_codes[size_t(i)] + QLatin1Char('=') + m_entries[i];
        else
            out += m_entries[i];
        out += QStringLiteral("\r\n");
    }
    return out;
}

bool ComboModel::LoadFileText(const QString& fileText)
{
    QString buffer = fileText;
    // Only CR ends a line, so "ab\ncd" is read as "abcd".
    buffer.remove(QLatin1Char('\n'));
    // The closing CR makes the last piece of the split empty, so dropping it loses no text.
    if (!buffer.endsWith(QLatin1Char('\r')))
        buffer += QLatin1Char('\r');
    QStringList lines = buffer.split(QLatin1Char('\r'));
    lines.removeLast(); // after the final CR
    for (QString& line : lines)
        if (line.size() > kLineLimit)
            line.truncate(kLineLimit);
    auto comment = [](const QString& line) { return line.startsWith(QLatin1Char(';')); };
    int first = 0;
    // Only lines ahead of the first entry are skipped for being under two characters; further down
    // a single character is an entry.
    while (first < lines.size() && (comment(lines[first]) || lines[first].size() < 2))
        ++first;
    if (first >= lines.size())
        return false;
    m_entries.clear();
    m_listIndex = -1;
    QString line = lines[first];
    // The first entry line sets the mode for the whole file. The call also trims that line, while
    // later lines keep their outer blanks in plain mode.
    m_tagMode = SplitTagItem(line, nullptr, nullptr);
    AddEntry(line, std::nullopt);
    for (int i = first + 1; i < lines.size(); ++i) {
        QString next = lines[i];
        if (comment(next) || next.trimmed().isEmpty())
            continue;
        AddEntry(next, std::nullopt);
    }
    return true;
}

bool ComboModel::SaveToFile(const QString& path) const
{
    return platform::WriteAnsiFile(path, FileText());
}

bool ComboModel::LoadedFromFile(const QString& path)
{
    bool exists = false;
    const QString text = platform::ReadAnsiFile(path, &exists);
    // A missing file leaves the list as it was; an empty one also ends in false, from
    // LoadFileText.
    if (!exists)
        return false;
    return LoadFileText(text);
}

QString ComboModel::ListFilePath(const QString& fileName, const QString& programFolder)
{
    const QString name = fileName.trimmed();
    if (!name.isEmpty())
        return platform::ToDiskPath(name);
    QString folder = programFolder;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("/Combo.Txt");
}

QSize ComboModel::SnapSizeTwips(QSize twips)
{
    const int w = twips.width() < 400 ? 400 : twips.width();
    const int h = twips.height() < 220 ? 10 : 440;
    return QSize(w, h);
}

} // namespace controls
