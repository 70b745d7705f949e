// VeltranaDownloader: fetches one file for the manager and reports on it.

#include "companions/common/WorkerRequest.h"
#include "companions/downloader/DownloadWorker.h"
#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <dlfcn.h>
#include <malloc.h>

namespace {

// Started by hand: the window is the whole interface. It lives in a module beside the program so
// that the workers the manager starts, one per download, never load the graphical libraries.
int RunWindow(int argc, char** argv)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString module = QFileInfo(program).absolutePath() + QStringLiteral("/VeltranaDownloaderWindow.so");
    void* handle = ::dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
    using WindowMain = int (*)(int, char**);
    const auto run = handle ? reinterpret_cast<WindowMain>(::dlsym(handle, "VeltranaDownloaderWindowMain")) : nullptr;
    if (!run) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "VeltranaDownloader: no window for manual use (%s)\n", why ? why : "not found");
        return 1;
    }
    return run(argc, argv);
}

// Besides the system's certificate authorities the worker trusts those in the PEM file that
// VELTRANA_TRUST_CA_FILE names, when it is set: a private set-up's own site, or a test's server
// on this machine.
void TrustExtraAuthorities()
{
    const QString file = qEnvironmentVariable("VELTRANA_TRUST_CA_FILE");
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
    if (extra.isEmpty()) {
        std::fprintf(stderr, "VeltranaDownloader: no certificate in %s\n", qUtf8Printable(file));
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace

int main(int argc, char** argv)
{
    const platform::dde::RuntimeDirUse runtimeFolder; // left at the end
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString request = companions::RequestFromArguments(arguments);
    if (request.isEmpty())
        return RunWindow(argc, argv);

    // Started by the manager: no window, so no display is needed.
    // The network layer hands every received block over in a fresh buffer of up to half a
    // megabyte. Left to the defaults, each such buffer is mapped, faulted in page by page and
    // unmapped again; a process that lives for one download keeps its heap instead.
    ::mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    ::mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    TrustExtraAuthorities();
    companions::DownloadWorker worker;
    worker.StartPolling();
    QTimer::singleShot(0, &worker, [&worker, request] { worker.iGetMessage(request); });
    return app.exec();
}
