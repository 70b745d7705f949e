#pragma once

#include <QString>

namespace platform::dde {

// A folder of endpoints other than this process's own runtime folder: the one a running program
// of this user listens in under another session's settings, as that program names it. Whoever
// wrote the name may not be trusted with where it leads, so the folder is taken only when it is
// a folder of this user (not a symbolic link) that group and others cannot write, the same rule
// as for the own runtime folder, and it is held open from that check on: its sockets are reached
// through the held folder, so a path swapped for another afterwards leads nowhere else.
class EndpointFolder
{
public:
    // `folder` must be an absolute path; any other is refused.
    explicit EndpointFolder(const QString& folder);
    ~EndpointFolder();
    EndpointFolder(const EndpointFolder&) = delete;
    EndpointFolder& operator=(const EndpointFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // The path to connect to for the endpoint "service|topic" in this folder: "" when the folder
    // was refused or holds no socket of this user by that name. It leads through this object's
    // descriptor: valid in this process only, while this object lives.
    QString SocketPath(const QString& service, const QString& topic) const;

private:
    int m_fd = -1;
};

} // namespace platform::dde
