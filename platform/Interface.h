#pragma once

class QCoreApplication;
class QString;

namespace platform {

// The interface is Chinese whatever the desktop's language: the default locale becomes zh_CN and
// Qt's own texts (the buttons and labels of its file, print and message dialogs, the web engine's
// dialogs) come from the toolkit's Chinese translations, where they are installed. Called once
// the application object exists; a translation that is missing leaves those texts in English.
void UseChineseInterface(QCoreApplication& app);

// The toolkit keeps settings of its own (its file dialogs: the last folder, the folders visited, the
// list's columns) in "QtProject.conf" of the user's settings folder. They are kept in `folder`
// instead, so that nothing of a program's lies outside what it owns; an empty `folder` keeps them
// nowhere (each dialog starts afresh). Before the first file dialog opens.
void KeepToolkitSettingsIn(const QString& folder);

// The web engine takes its language from its start switches: its own texts (form controls such as
// the file chooser, its error texts) and the languages pages are asked for (Accept-Language).
// Adds "--lang=zh-CN" to QTWEBENGINE_CHROMIUM_FLAGS unless a language is named there already;
// before anything in the process starts the engine.
void UseChineseEngineLanguage();

// The Accept-Language header of the programs' web profiles.
QString EngineAcceptLanguage();

} // namespace platform
