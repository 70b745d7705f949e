#pragma once

#include <QString>

namespace shell {

// An address as the browser shows and keeps it: a password written into it ("user:secret@host")
// is left out, the user name kept, so it never shows in the address bar, a tab's caption, the
// history or the quick links. Text that is no such address comes back unchanged. The request
// itself still carries what was typed.
QString WithoutPassword(const QString& address);

} // namespace shell
