#pragma once

#include <QString>
#include <QStringList>

namespace companions {

// What the manager does with one incoming message. The rules are tested in a fixed order and
// the first match acts; a scheme matches in any letter case, the bare word "openveltrana" only
// exactly.
struct RelayAction {
    enum Kind {
        Drop,          // no rule matches
        ToBrowser,     // send `text` to the browser
        ToHandOver,    // write `text` to the hand-over file for a running download worker
        StartWorker,   // start `program` with `text`; remember `id` when `rememberId`
        ToApp,         // send `text` to the app `appName`; start its program too when `startApp`
        UpdateRequest, // fetch the program update
    };
    Kind kind = Drop;
    QString text;
    QString program;
    QString id;
    QString appName;
    bool rememberId = false;
    bool startApp = false;
    // Carried out only for a text that the browser of this program folder sent: what fetches and
    // then runs an installer or the program update (any local program may send the manager a text).
    bool browserOnly = false;
};

// `knownIds`: the downloads whose worker runs (compared whole, letter case included). A download
// command under the ID "update", which the manager's own update fetch carries, is dropped.
RelayAction DecideRelay(const QString& message, const QStringList& knownIds);

// The request the manager sends its download worker for the update: the update program at
// `address`, saved as "veltranaupdate.exe" in `programFolder`, with the ID "update".
QString UpdateRequest(const QString& address, const QString& programFolder);

} // namespace companions
