#include "platform/Interface.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QTranslator>

namespace platform {

void UseChineseEngineLanguage()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--lang="))
        return;
    flags += flags.isEmpty() ? "--lang=zh-CN" : " --lang=zh-CN";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void KeepToolkitSettingsIn(const QString& folder)
{
    // The user's scope of the toolkit's own settings files. Nowhere: below a file that is no
    // folder, where no settings file can be read or made.
    const QString path = folder.isEmpty() ? QStringLiteral("/dev/null") : folder;
    for (const QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, path);
}

QString EngineAcceptLanguage()
{
    return QStringLiteral("zh-CN,zh;q=0.9");
}

namespace {

// The words of Qt's file dialogs that its Chinese catalogue lacks: the kinds of entries the
// file list names.
class FileKindWords : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> words = {
            { "Folder", QStringLiteral("文件夹") },
            { "File Folder", QStringLiteral("文件夹") },
            { "Drive", QStringLiteral("驱动器") },
            { "File", QStringLiteral("文件") },
            { "%1 File", QStringLiteral("%1 文件") },
            { "Shortcut", QStringLiteral("快捷方式") },
            { "Alias", QStringLiteral("快捷方式") },
        };
        return words.value(QByteArray(sourceText));
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void UseChineseInterface(QCoreApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Both catalogues in every program: one it has no use for costs nothing. Each lives as long
    // as the application.
    for (const char* catalogue : { "qtbase", "qtwebengine" }) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            app.installTranslator(translator);
        else
            delete translator;
    }
    app.installTranslator(new FileKindWords(&app));
}

} // namespace platform
