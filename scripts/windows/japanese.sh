# A Japanese Windows under wine: wine takes its code pages and display language from the Linux
# locale, so the locale ja_JP.UTF-8 is made (from Debian's locales) into the user's cache and
# named through LOCPATH, leaving the system's locales as they are. Sourced, after lib.sh.

win_japanese() {
    local dir="$win_cache/locale"
    if [[ ! -e $dir/ja_JP.UTF-8/LC_CTYPE ]]; then
        mkdir -p "$dir"
        localedef -i ja_JP -f UTF-8 "$dir/ja_JP.UTF-8" ||
            { echo "japanese: localedef ja_JP.UTF-8 failed (Debian: locales)" >&2; return 1; }
    fi
    unset LC_ALL LC_MESSAGES LANGUAGE
    export LOCPATH=$dir
    # This shell cannot take the locale (its LOCPATH is read at its start); its programs do.
    { export LANG=ja_JP.UTF-8; } 2>/dev/null
}
