# The player's score folder as the program itself finds it
# (host_interface/user_folders.cpp): $XDG_DATA_HOME/farrowick when that is an absolute
# path, else ~/.local/share/farrowick when HOME is one. A relative value is
# ignored, as the XDG rule says. Prints nothing when neither names a folder.
# Sourced by ./play; safe under set -u with HOME unset.
players_data_folder() {
    local data=${XDG_DATA_HOME:-} home=${HOME:-}
    if [[ $data == /* ]]; then
        printf '%s\n' "$data/farrowick"
    elif [[ $home == /* ]]; then
        printf '%s\n' "$home/.local/share/farrowick"
    fi
}
