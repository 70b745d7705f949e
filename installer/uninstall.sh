#!/bin/sh
# Removes this installation of the browser.
#
#   卸载星澜浏览器 [--keep-user-data | --remove-user-data]
#
# The user's data (User/: favourites, history, settings, web data; Apps/ and Temp/, the themes the
# browser added to Theme/, and what earlier versions left in the user's data folder) stays unless
# the user chooses otherwise: on a terminal the uninstaller asks (keeping is the answer by
# default); without one, or with --keep-user-data, it is kept. Removed, it takes what the browser
# made in its own folders (User/, Apps/, Temp/, Theme/, Customize/) but never what the folder held
# of the person's before the installation (User/PersonsFiles.lst), nor anything on a mount below
# the folder (it says so).
# Nothing is removed while a program of this folder runs (exit status 3), nor when the setup
# program's list User/Installed.lst is there but cannot be read (4), nor without the removal
# program VeltranaUninstall (6). What goes: the files the setup program wrote (that list; an
# installation without the list: the names the setup program puts there), never through a link
# (a link goes as a link), the shortcuts of User/Shortcuts.lst and the default-browser
# registration, each only while it still starts this installation. Anything else in the folder
# stays, and so does the folder then. A listed file that could not be removed keeps the list for
# another run (5).

programs="Veltrana4 VeltranaManager VeltranaDownloader VeltranaScreenshot VeltranaRepairNet"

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

# A browser still running would write its data back into the folder on exit. First by the
# files themselves: while a process runs a program file, whoever runs it and by whatever name or
# link, the kernel refuses to open that file for writing. Where this user may write the file (its
# owner, the one who uninstalls), a refused open (nothing is written; the file stays as it is)
# says that the program runs, even where another user's processes cannot be looked at.
for name in $programs; do
    [ -f "$dir/$name" ] && [ ! -L "$dir/$name" ] && [ -w "$dir/$name" ] || continue
    if ! ( : >> "$dir/$name" ) 2>/dev/null; then
        echo "星澜浏览器正在运行（$dir/$name）。请先关闭星澜浏览器和它的管理程序，再卸载。" >&2
        echo "Veltrana is running ($dir/$name): close it first; nothing was removed." >&2
        exit 3
    fi
done

# Then by the processes: a running program is one of this folder's when its executable is the
# same file (device and inode, whatever path it was started by: a bind mount or a link of the
# folder) or has the same path (a program file replaced while it runs). A running process of
# another user under one of the programs' names, whose executable cannot be looked at, may be one
# of them: then nothing is removed either. Every process is read by a few programs in all (a
# process each is slow on a busy machine).
ids=""
wanted=""
for name in $programs; do
    id=$(stat -L -c '%d:%i' -- "$dir/$name" 2>/dev/null) && ids="$ids $id"
    wanted="$wanted$real/$name
$real/$name (deleted)
$dir/$name
$dir/$name (deleted)
"
done
found=$( {
    stat -L -c 'id %n %d:%i' /proc/[0-9]*/exe 2>/dev/null
    # Only the links named: reading each process's folder for them took twice the rest together.
    find /proc/[0-9]*/exe -maxdepth 0 -printf 'path %p %l\n' 2>/dev/null
    # The kernel keeps 15 bytes of a program's name.
    grep -H '' /proc/[0-9]*/comm 2>/dev/null | sed 's/^/comm /'
} | ids="$ids" wanted="$wanted" programs="$programs" awk '
    BEGIN {
        n = split(ENVIRON["ids"], list, " ")
        for (i = 1; i <= n; i++) ours[list[i]] = 1
        n = split(ENVIRON["wanted"], list, "\n")
        for (i = 1; i <= n; i++) if (list[i] != "") paths[list[i]] = 1
        n = split(ENVIRON["programs"], list, " ")
        for (i = 1; i <= n; i++) names[substr(list[i], 1, 15)] = 1
    }
    $1 == "id" {
        proc = $2; sub(/\/exe$/, "", proc); seen[proc] = 1
        if ($3 in ours) { print "running " proc; exit }
        next
    }
    $1 == "path" {
        proc = $2; sub(/\/exe$/, "", proc)
        if (substr($0, length($1 $2) + 3) in paths) { print "running " proc; exit }
        next
    }
    $1 == "comm" {
        line = substr($0, 6); at = index(line, "/comm:")
        proc = substr(line, 1, at - 1)
        if (substr(line, at + 6) in names) maybe[proc] = 1
    }
    END {
        for (proc in maybe) if (!(proc in seen)) unknown = unknown " " proc
        if (unknown != "") print "unknown" unknown
    }
')
case "$found" in
    "running "*)
        exe=$(readlink "${found#running }/exe" 2>/dev/null) || exe=${found#running }
        echo "星澜浏览器正在运行（$exe）。请先关闭星澜浏览器和它的管理程序，再卸载。" >&2
        echo "Veltrana is running ($exe): close it first; nothing was removed." >&2
        exit 3
        ;;
    "unknown "*)
        for proc in ${found#unknown }; do
            # Still there, still not to be looked at, and running: a process that has ended (one
            # that ended meanwhile, or a zombie its parent has not yet waited for) runs nothing.
            state=$(sed -n 's/.*) \(.\).*/\1/p' "$proc/stat" 2>/dev/null)
            case "$state" in "" | Z | X | x) continue ;; esac
            # A process this user may look into and still cannot is ending (its program is
            # already let go); only another user's hides what it runs.
            owner=$(stat -c '%u' -- "$proc" 2>/dev/null) || continue
            [ "$(id -u)" = 0 ] || [ "$owner" = "$(id -u)" ] && continue
            if ! stat -L -- "$proc/exe" > /dev/null 2>&1; then
                echo "无法确认进程 ${proc#/proc/}（$(cat "$proc/comm" 2>/dev/null)）是否属于本文件夹的星澜浏览器。请先关闭它，或以管理员身份卸载。" >&2
                echo "Process ${proc#/proc/} may be Veltrana of this folder and cannot be checked: close it first or uninstall as an administrator; nothing was removed." >&2
                exit 3
            fi
        done
        ;;
esac

# The setup program's list of what it wrote. A list that is there but cannot be read (not a
# file, unreadable, or not naming each of the programs the folder holds, as every list the setup
# writes does) leaves everything in place: the names known without a list would take files the
# user put into the folder, such as downloaded themes, and a list cut short would leave a
# half-removed browser behind.
list="$dir/User/Installed.lst"
names=""
listed=""
if [ -e "$list" ] || [ -L "$list" ]; then
    listed=yes
    # Read whole first: the list names itself. Lines may end in CR LF.
    [ -f "$list" ] && [ -r "$list" ] && names=$(tr -d '\r' < "$list" 2>/dev/null)
    readable=yes
    for name in $programs; do
        [ -e "$dir/$name" ] || [ -L "$dir/$name" ] || continue
        printf '%s\n' "$names" | grep -qxF -e "$name" -e "./$name" 2>/dev/null || readable=""
    done
    if [ -z "$readable" ]; then
        echo "无法读取安装清单 $list，没有删除任何文件。" >&2
        echo "The list of installed files ($list) cannot be read; nothing was removed." >&2
        exit 4
    fi
fi

# The program that does the removal. Without it nothing is removed: a shell walk would follow
# what it should not.
remover="$dir/VeltranaUninstall"
if [ ! -f "$remover" ] || [ -L "$remover" ] || [ ! -x "$remover" ]; then
    echo "卸载程序不完整（缺少 $remover），没有删除任何文件。" >&2
    echo "The uninstaller's removal program ($remover) is missing; nothing was removed." >&2
    exit 6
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

# The program a desktop entry's Exec line starts: its first argument (after "env", which the
# browser puts before a path that has to be quoted), with the string escapes of the entry
# format, the quoting escapes and the doubled % undone.
exec_program() {
    line=$(sed -n 's/^Exec[[:space:]]*=[[:space:]]*//p' "$1" 2>/dev/null | head -n 1)
    [ -n "$line" ] || return 1
    printf '%s\n' "$line" | sed \
        -e 's/^env[[:space:]][[:space:]]*//' -e "s/\\\\\\\\/$soh/g" -e 's/\\s/ /g' -e 's/\\t/	/g' -e "s/$soh/\\\\/g" \
        -e "s/\\\\\\\\/$soh/g" -e "s/\\\\\"/$stx/g" -e 's/\\`/`/g' -e 's/\\\$/$/g' \
        -e "/^\"/{s/^\"\\([^\"]*\\)\".*/\\1/;b done" -e "}" -e 's/[[:space:]].*//' -e ":done" \
        -e "s/$stx/\"/g" -e "s/$soh/\\\\/g" -e 's/%%/%/g'
}

# Writes the text of file $1 over file $2 in place, so that $2 keeps its mode, owner and other
# names (a hard link). The new text is written over the old without emptying the file first, then
# what is left of the old is cut off: an edit that only takes entries away needs no more room on
# the disk, and the file is never empty meanwhile. Should that fail, the old text ($3) is put back.
rewrite() {
    size=$(wc -c < "$1") || return 1
    if dd if="$1" of="$2" conv=notrunc,fsync status=none 2>/dev/null && truncate -s "$size" -- "$2"; then
        return 0
    fi
    size=$(wc -c < "$3") && dd if="$3" of="$2" conv=notrunc,fsync status=none 2>/dev/null \
        && truncate -s "$size" -- "$2"
    return 1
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
        # A link stays a link: the file it names is edited.
        mime=$(readlink -f -- "$mime") || mime="$config_home/mimeapps.list"
        new=$(mktemp) || new=""
        old=$(mktemp) || old=""
        [ -n "$new" ] && [ -n "$old" ] && awk -v id="$handler" '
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
        ' "$mime" > "$new" && ! cmp -s "$mime" "$new" && cat -- "$mime" > "$old" && rewrite "$new" "$mime" "$old"
        for file in "$new" "$old"; do
            [ -n "$file" ] && rm -f -- "$file"
        done
    fi
fi

# The removal itself walks the folder through held folder descriptors (VeltranaUninstall): it
# never follows a link, never enters another file system or a mount, and keeps the person's files.
if [ "$keep" = yes ]; then choice=--keep-user-data; else choice=--remove-user-data; fi
"$remover" "$real" "$choice"
status=$?
[ "$status" -eq 0 ] || exit "$status"
rmdir -- "$dir" 2>/dev/null
if [ "$keep" = yes ] && [ -d "$dir/User" ]; then
    echo "星澜浏览器已卸载；您的收藏、历史记录和设置保留在 $dir/User。"
else
    echo "星澜浏览器已卸载。"
fi
exit 0
