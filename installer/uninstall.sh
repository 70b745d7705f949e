#!/bin/sh
# Removes this installation of the browser.
#
#   卸载星澜浏览器 [--keep-user-data | --remove-user-data]
#
# The user's data (User/: favourites, history, settings, web data; Apps/ and Temp/) stays
# unless the user chooses otherwise: on a terminal the uninstaller asks (keeping is the answer
# by default); without one, or with --keep-user-data, it is kept.
# Nothing is removed while a program of this folder runs. What goes: the files the setup
# program wrote (its list User/Installed.lst; an installation without the list: the names the
# setup program puts there), the shortcuts of User/Shortcuts.lst and the default-browser
# registration, each only while it still starts this installation. Anything else in the folder
# stays, and so does the folder then.

programs="Veltrana4 VeltranaManager VeltranaDownloader VeltranaScreenshot VeltranaRepairNet"
data_folders="User Apps Temp"

keep=""
for arg in "$@"; do
    case "$arg" in
        --keep-user-data) keep=yes ;;
        --remove-user-data) keep=no ;;
        *) echo "usage: $0 [--keep-user-data | --remove-user-data]" >&2; exit 2 ;;
    esac
done

dir=$(cd "$(dirname "$0")" && pwd) || exit 1
real=$(cd "$dir" && pwd -P) || exit 1
[ -f "$dir/Veltrana4" ] && [ -f "$dir/VeltranaManager" ] || { echo "not a Veltrana folder: $dir" >&2; exit 1; }

# A browser still running would write its data back into the folder on exit. The targets of
# /proc/<pid>/exe, read by one program (a process each is slow on a busy machine).
set --
for name in $programs; do
    set -- "$@" -e "$real/$name" -e "$real/$name (deleted)" -e "$dir/$name" -e "$dir/$name (deleted)"
done
exe=$(find /proc/[0-9]* -maxdepth 1 -name exe -printf '%l\n' 2>/dev/null | grep -Fx "$@" | head -n 1)
if [ -n "$exe" ]; then
    echo "星澜浏览器正在运行（$exe）。请先关闭星澜浏览器和它的管理程序，再卸载。" >&2
    echo "Veltrana is running ($exe): close it first; nothing was removed." >&2
    exit 3
fi

if [ -z "$keep" ]; then
    keep=yes
    if [ -t 0 ]; then
        printf '是否保留您的收藏、历史记录和设置（%s）？[Y/n] ' "$dir/User"
        read -r answer || answer=""
        case "$answer" in
            n | N | no | NO | No | 否) keep=no ;;
        esac
    fi
fi

soh=$(printf '\001')
stx=$(printf '\002')

# The program a desktop entry's Exec line starts: its first argument, with the string escapes
# of the entry format, the quoting escapes and the doubled % undone.
exec_program() {
    line=$(sed -n 's/^Exec[[:space:]]*=[[:space:]]*//p' "$1" 2>/dev/null | head -n 1)
    [ -n "$line" ] || return 1
    printf '%s\n' "$line" | sed \
        -e "s/\\\\\\\\/$soh/g" -e 's/\\s/ /g' -e 's/\\t/	/g' -e "s/$soh/\\\\/g" \
        -e "s/\\\\\\\\/$soh/g" -e "s/\\\\\"/$stx/g" -e 's/\\`/`/g' -e 's/\\\$/$/g' \
        -e "/^\"/{s/^\"\\([^\"]*\\)\".*/\\1/;b done" -e "}" -e 's/[[:space:]].*//' -e ":done" \
        -e "s/$stx/\"/g" -e "s/$soh/\\\\/g" -e 's/%%/%/g'
}

# True when the desktop entry still starts this folder's browser.
starts_this() {
    program=$(exec_program "$1") || return 1
    [ "$program" = "$dir/Veltrana4" ] || [ "$program" = "$real/Veltrana4" ]
}

if [ -f "$dir/User/Shortcuts.lst" ]; then
    while IFS= read -r link; do
        [ -n "$link" ] || continue
        starts_this "$link" && rm -f "$link"
    done < "$dir/User/Shortcuts.lst"
fi

# The default-browser registration the browser writes: its desktop entry, and that entry named
# as a default or an added association in mimeapps.list (other lines are kept as they are).
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
handler=veltrana4-browser.desktop
if [ -f "$data_home/applications/$handler" ] && starts_this "$data_home/applications/$handler"; then
    rm -f "$data_home/applications/$handler"
    mime="$config_home/mimeapps.list"
    if [ -f "$mime" ]; then
        tmp="$mime.uninstall-$$"
        awk -v id="$handler" '
            /^[[:space:]]*\[/ {
                group = $0
                gsub(/^[[:space:]]+|[[:space:]]+$/, "", group)
                print
                next
            }
            (group == "[Default Applications]" || group == "[Added Associations]") && index($0, "=") > 0 {
                eq = index($0, "=")
                n = split(substr($0, eq + 1), parts, ";")
                kept = ""
                found = 0
                for (i = 1; i <= n; i++) {
                    p = parts[i]
                    gsub(/^[[:space:]]+|[[:space:]]+$/, "", p)
                    if (p == id)
                        found = 1
                    else if (p != "")
                        kept = kept p ";"
                }
                if (!found) {
                    print
                } else if (kept != "") {
                    print substr($0, 1, eq) kept
                }
                next
            }
            { print }
        ' "$mime" > "$tmp" && { cmp -s "$mime" "$tmp" || mv -f "$tmp" "$mime"; }
        rm -f "$tmp"
    fi
fi

# A name of the list: relative, inside the folder.
safe_name() {
    case "$1" in
        "" | /* | .. | ../* | */.. | */../*) return 1 ;;
    esac
    return 0
}

# Under User/ when the user's data stays.
kept_data() {
    [ "$keep" = yes ] || return 1
    for folder in $data_folders; do
        case "$1" in "$folder" | "$folder/" | "$folder"/*) return 0 ;; esac
    done
    return 1
}

list="$dir/User/Installed.lst"
if [ -f "$list" ]; then
    # Read whole first: the list names itself.
    names=$(cat "$list")
    printf '%s\n' "$names" | while IFS= read -r name; do
        name=${name#./}
        safe_name "$name" || continue
        case "$name" in */) continue ;; esac
        kept_data "$name" && continue
        if [ -L "$dir/$name" ] || [ ! -d "$dir/$name" ]; then
            rm -f "$dir/$name"
        fi
    done
    # Folders deepest first, and only once empty: whatever else they hold stays.
    printf '%s\n' "$names" | sed -n 's|^\./||; /\/$/p' | sort -r | while IFS= read -r name; do
        safe_name "$name" || continue
        kept_data "$name" && continue
        [ -L "$dir/${name%/}" ] || rmdir "$dir/${name%/}" 2>/dev/null
    done
else
    for name in Veltrana4 VeltranaManager VeltranaDownloader VeltranaDownloaderWindow.so VeltranaScreenshot \
                VeltranaRepairNet VeltranaIcon.ico VeltranaIcon.png dwnmessage.ini dwnmessage.ini.lock First.wmv install.tar.gz \
                卸载星澜浏览器; do
        rm -f "$dir/$name"
    done
    rm -rf "$dir/Theme" "$dir/Customize"
fi

if [ "$keep" = no ]; then
    for folder in $data_folders; do
        rm -rf "${dir:?}/$folder"
    done
else
    # The lists of this installation go with it; the user's data stays.
    rm -f "$dir/User/Shortcuts.lst" "$dir/User/Installed.lst"
fi
rm -f "$dir/卸载星澜浏览器"
rmdir "$dir" 2>/dev/null
if [ "$keep" = yes ] && [ -d "$dir/User" ]; then
    echo "星澜浏览器已卸载；您的收藏、历史记录和设置保留在 $dir/User。"
else
    echo "星澜浏览器已卸载。"
fi
exit 0
