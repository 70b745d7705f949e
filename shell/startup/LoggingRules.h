#pragma once

namespace shell {

// Turns off the toolkit's reports that are meant for the developers of a library or the authors
// of a picture, not for the person using the browser: the web engine's start-up report, and
// libpng's remarks on a picture it reads all the same (a page's, a store's or a theme's picture
// with bytes after its image data, say). QT_LOGGING_RULES still turns them on.
void UseQuietLoggingRules();

} // namespace shell
