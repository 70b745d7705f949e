#!/bin/sh
# Removes this installation of the browser: the shortcuts the setup program made, then the
# program folder. A folder that does not hold the browser is left alone; the folder itself goes
# only when it is the setup program's own "Veltrana4" folder, otherwise only the names the
# setup program put there are removed.
dir=$(cd "$(dirname "$0")" && pwd) || exit 1
[ -f "$dir/Veltrana4" ] && [ -f "$dir/VeltranaManager" ] || { echo "not a Veltrana folder: $dir" >&2; exit 1; }
if [ -f "$dir/User/Shortcuts.lst" ]; then
    while IFS= read -r link; do
        [ -n "$link" ] || continue
        # Only an entry that still starts this installation is ours to remove.
        grep -qF "$dir/Veltrana4" "$link" 2>/dev/null && rm -f "$link"
    done < "$dir/User/Shortcuts.lst"
fi
if [ "$(basename "$dir")" = "Veltrana4" ]; then
    rm -rf "$dir"
    exit 0
fi
for name in Veltrana4 VeltranaManager VeltranaDownloader VeltranaDownloaderWindow.so VeltranaScreenshot VeltranaRepairNet \
            Theme Customize User Temp Apps VeltranaIcon.ico First.wmv install.tar.gz; do
    rm -rf "$dir/$name"
done
rm -f "$dir/卸载星澜浏览器"
rmdir "$dir" 2>/dev/null
exit 0
