/*
 * Builds the setup program's messages and works out the target folder as plain functions of their
 * arguments, with no shared state. A picked path goes through ChosenFolder, which falls back to
 * DefaultFolder, and WithSeparator lets both append the program's folder name directly.
 * FolderProblem or FileProblem makes the line that ErrorText can set into the text of error 2.
 */
#include "installer/InstallTexts.h"

namespace installer {

QString FolderPrompt(int majorVersion)
{
    if (majorVersion < 6)
        return QStringLiteral("请选择安装星澜浏览器第四代的目录");
    // The browser writes into its own folder as it runs: the folder must be one the user can write.
    return QStringLiteral("请选择安装星澜浏览器第四代的目录，该目录需要您有写入权限，建议安装在您的主文件夹下");
}

QString WithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString DefaultFolder(int majorVersion, const QString& documents)
{
    if (majorVersion < 6)
        return QStringLiteral("/opt/Veltrana4/");
    return WithSeparator(documents) + QStringLiteral("Veltrana4/");
}

QString ChosenFolder(const QString& picked, int majorVersion, const QString& documents)
{
    // The root folder is a real choice here, not a cancelled picker.
    if (picked.isEmpty())
        return DefaultFolder(majorVersion, documents);
    // The program gets a subfolder of the picked folder: "/home/a" gives "/home/a/Veltrana4/", and
    // "/" gives "/Veltrana4/" because a separator already there is not doubled.
    return WithSeparator(picked) + QStringLiteral("Veltrana4/");
}

bool BreaksDriveRule(int majorVersion, const QString& target, const QString& documents)
{
    // The empty test must come before at(0), which needs a first character. With version 10,
    // "C:/Veltrana4/" goes on to the documents test, while "/home/a/" starts with "/" and passes
    // at once.
    if (majorVersion < 6 || target.isEmpty() || target.at(0).toLower() != QLatin1Char('c'))
        return false;
    return !target.startsWith(documents);
}

QString OtherFilesQuestion(const QString& target)
{
    return QStringLiteral("目录\"") + target
        + QStringLiteral("\"中已有其他文件。\r\n仍要安装到这个目录吗？卸载时只删除安装程序写入的文件，其他文件会保留。");
}

QString ErrorTitle(int error)
{
    switch (error) {
    case 1:
        return QStringLiteral("安装错误：第1步");
    case 2:
        return QStringLiteral("安装错误：第2步");
    case 3:
        return QStringLiteral("安装错误：第3步");
    case 4:
        return QStringLiteral("安装错误：安全错误");
    default:
        return {};
    }
}

QString FolderProblem(const QString& folder, const QString& reason)
{
    return QStringLiteral("无法创建文件夹\"") + folder + QStringLiteral("\"：") + reason;
}

QString FileProblem(const QString& file, const QString& reason)
{
    return QStringLiteral("无法写入文件\"") + file + QStringLiteral("\"：") + reason;
}

QString ErrorText(int error, const QString& target, const QString& problem)
{
    switch (error) {
    case 1:
        return QStringLiteral("安装启动失败，您的系统是win7以上版本，将安装目录选择在C盘目录下会因为系统权限问题可能\r\n"
                              "导致星澜浏览器无法正常运行。\r\n"
                              "我们建议您选择其他盘符路径重试安装，或者使用安装程序默认的用户“库”文件夹路径进行安装。");
    case 2:
        // A given problem gets its full stop here, so it must come without one; an empty one
        // selects the advice on write permission.
        return QStringLiteral("在目录\"") + target + QStringLiteral("\"中写入安装文件时错误，\r\n")
            + (problem.isEmpty() ? QStringLiteral("请确保安装程序在该目录下有足够的写入权限。") : problem + QStringLiteral("。"));
    case 3:
        return QStringLiteral("安装过程失败，请检查您的安全软件是否对本安装程序产生拦截操作，若有，请允许它\r\n"
                              "也有可能是安装程序在传输中损坏，您可以尝试从官网重新下载完整的安装程序。");
    case 4:
        return QStringLiteral("您计算机中的安全软件阻止了星澜浏览器的安装。\r\n"
                              "请检查安全软件设置，将星澜浏览器的安装目标文件夹设为信任");
    default:
        return {};
    }
}

} // namespace installer
