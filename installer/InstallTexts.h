#pragma once

#include "platform/ProductVersion.h"

#include <QString>

namespace installer {

// Captions, prompts and error texts of the setup program, and the folder rules.

inline const QString kInstallCaption = QStringLiteral("为您的计算机安装第四代星澜浏览器(版本%1)").arg(platform::kProductVersion);
inline const QString kAgreementCaption = QStringLiteral("星澜浏览器，与您的协议");
// The hint beside the accept switch (a security program has nothing to trust on this system: the
// hint says what the switch does).
inline const QString kAgreementHint = QStringLiteral("打开开关即表示您同意以上协议");
inline const QString kContinueCaption = QStringLiteral("继续安装");

// Names inside the program folder.
inline const QString kBrowserProgram = QStringLiteral("Veltrana4");
inline const QString kManagerProgram = QStringLiteral("VeltranaManager");
inline const QString kIntroVideo = QStringLiteral("First.wmv");
inline const QString kArchiveFile = QStringLiteral("install.tar.gz");
inline const QString kUninstaller = QStringLiteral("卸载星澜浏览器");
inline const QString kIconFile = QStringLiteral("VeltranaIcon.ico");
inline const QString kRegistryFile = QStringLiteral("User/Registry.dat");
inline const QString kShortcutList = QStringLiteral("User/Shortcuts.lst");
inline const QString kShortcutName = QStringLiteral("星澜浏览器4.desktop");
// What the setup program wrote into the folder, one relative name a line (folders end in "/"):
// the uninstaller removes these and nothing else of the folder but the user's data.
inline const QString kInstalledList = QStringLiteral("User/Installed.lst");
// Every entry the folder held of the person's before the installation, at any depth, relative to
// it (folders end in "/"), each name followed by a NUL byte so that any name can stand there:
// the uninstaller never removes these. Kept with the user's data, for the next installation into
// the folder.
inline const QString kPersonsList = QStringLiteral("User/PersonsFiles.lst");
// Its forerunner: what Theme/ and Customize/ alone held of the person's, one name a line. Read
// when a folder has no newer list.
inline const QString kOldPersonsList = QStringLiteral("User/Others.lst");

// The question before installing into a folder that holds files of something else.
inline const QString kOtherFilesCaption = QStringLiteral("安装目录中已有其他文件");
QString OtherFilesQuestion(const QString& target);

// The prompt of the folder picker for the given major system version.
QString FolderPrompt(int majorVersion);

// The folder offered first, and again whenever the picker is cancelled.
QString DefaultFolder(int majorVersion, const QString& documents);

// The target folder after the picker returned `picked` ("" when cancelled).
QString ChosenFolder(const QString& picked, int majorVersion, const QString& documents);

// `folder` with a final "/" when it lacks one.
QString WithSeparator(const QString& folder);

// The drive rule of the first step: on a modern system a target on drive C must lie inside
// the documents folder. True when `target` breaks it.
bool BreaksDriveRule(int majorVersion, const QString& target, const QString& documents);

// Title and text of error 1 … 4 (2 names the target folder).
QString ErrorTitle(int error);
// `problem`, when given, says what failed and why (error 2: the folder or file and the system's
// reason) in place of the general advice.
QString ErrorText(int error, const QString& target, const QString& problem = QString());
// The problem line of error 2: the folder that could not be made, and why.
QString FolderProblem(const QString& folder, const QString& reason);
// The problem line of error 2: the file that could not be written, and why.
QString FileProblem(const QString& file, const QString& reason);

} // namespace installer
