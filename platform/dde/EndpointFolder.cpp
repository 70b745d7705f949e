#include "platform/dde/EndpointFolder.h"

#include "platform/dde/DdeEndpoint.h"
#include "platform/OwnFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dde {

EndpointFolder::EndpointFolder(const QString& folder)
{
    if (!folder.startsWith(QLatin1Char('/')))
        return;
    // O_NOFOLLOW: the folder itself may not be a link to somewhere else; O_PATH is not enough to
    // connect through, so the folder is opened for reading.
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (!IsOwnAndClosed(fd, S_IFDIR)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

EndpointFolder::~EndpointFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString EndpointFolder::SocketPath(const QString& service, const QString& topic) const
{
    if (m_fd < 0)
        return {};
    const QString name = EndpointFileName(service, topic);
    // Nobody else can put anything into the folder, so what is a socket of this user now stays one.
    struct stat st {};
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    // Short whatever the folder's own path: a socket's path holds at most 107 bytes.
    return QStringLiteral("/proc/self/fd/%1/").arg(m_fd) + name;
}

} // namespace platform::dde
