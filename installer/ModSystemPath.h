#pragma once

#include <QString>

namespace installer {

// Special folders by their classic shell ids: 0 the desktop, 2 the menu's programs folder
// (the applications folder of the desktop menu here), 5 the user's documents. The path has no
// final separator; an unknown id gives "".
QString GetSystemPath(int folderId);

} // namespace installer
