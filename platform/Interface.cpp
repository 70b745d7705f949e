#include "platform/Interface.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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

QString EngineAcceptLanguage()
{
    return QStringLiteral("zh-CN,zh;q=0.9");
}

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
}

} // namespace platform
