#include "platform/InstallName.h"

#include "platform/AppPath.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

// Characters that draw nothing wherever they stand (Unicode's default-ignorable code points). Most
// are format characters and refused as such; these ranges also hold letters and marks that are
// blank (the Hangul fillers, the variation selectors, the grapheme joiner).
bool DrawsNothing(char32_t c)
{
    static constexpr char32_t ranges[][2] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& range : ranges) {
        if (c >= range[0] && c <= range[1])
            return true;
    }
    return false;
}

bool IsLetterOrDigit(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
        return true;
    default:
        return false;
    }
}

bool IsMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining;
}

} // namespace

bool IsPathElement(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

QString InstallNameSpelling(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C);
}

bool SameInstallName(const QString& a, const QString& b)
{
    // Folding can undo the compatibility form (and the other way round): both once more.
    const auto key = [](const QString& name) {
        return name.normalized(QString::NormalizationForm_KC).toCaseFolded().normalized(QString::NormalizationForm_KC);
    };
    return a == b || key(a) == key(b);
}

bool IsInstallName(const QString& name)
{
    if (!IsPathElement(name) || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    int count = 0;
    // What came before: a mark belongs to the letter or digit it follows, and a space stands only
    // between two other characters.
    enum class Last { Nothing, LetterOrDigit, Punctuation, Space } last = Last::Nothing;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false; // half a character
        }
        if (++count > kInstallNameMaxLength || DrawsNothing(c))
            return false;
        if (c == U' ') {
            if (last == Last::Nothing || last == Last::Space)
                return false;
            last = Last::Space;
        } else if (c == U'-' || c == U'_' || c == U'.') {
            last = Last::Punctuation;
        } else if (IsLetterOrDigit(c)) {
            last = Last::LetterOrDigit;
        } else if (IsMark(c)) {
            if (last != Last::LetterOrDigit)
                return false;
        } else {
            return false;
        }
    }
    return last != Last::Space;
}

QString InstallerPlace(bool theme, const QString& path)
{
    const QString root = QDir::cleanPath(AppPath() + (theme ? QLatin1String("Theme") : QLatin1String("Apps")));
    const QString disk = QDir::cleanPath(ToDiskPath(path));
    if (!disk.startsWith(root + QLatin1Char('/')))
        return {};
    const QStringList rest = disk.mid(root.size() + 1).split(QLatin1Char('/'));
    if (rest.size() != 2 || !IsInstallName(rest[0])
        || rest[1] != (theme ? QLatin1String("installtheme.exe") : QLatin1String("installapp.exe")))
        return {};
    // No symbolic link may lead the fetch, the start or the deletion elsewhere.
    const QFileInfo rootInfo(root);
    const QFileInfo folderInfo(root + QLatin1Char('/') + rest[0]);
    if (rootInfo.isSymLink() || !rootInfo.isDir() || folderInfo.isSymLink() || !folderInfo.isDir()
        || QFileInfo(disk).isSymLink())
        return {};
    return disk;
}

} // namespace platform
