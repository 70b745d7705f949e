#pragma once

#include <QString>

namespace pageview {

// The folder for the files of pages shown in privacy mode (the source of such a page viewed):
// "Temp\Private\" of the program folder, open to its owner alone. It goes when privacy mode is
// left, at the end of the run, and at the next start after a run that could not delete it.
QString PrivateFolder();
// Makes the folder (owner only); the path of `name` inside it, or an empty text when it
// cannot be made.
QString PrivateFile(const QString& name);
// Deletes the folder with all it holds.
void RemovePrivateFiles();

} // namespace pageview
