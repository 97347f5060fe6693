# What the tool window's Xvfb tests share, sourced inside their X session; pid is the program's
# process.
source "$(dirname "${BASH_SOURCE[0]}")/../support/program-windows"

# True once the process given has ended, within tenths of a second given (10 s by default).
ends() {
  for _ in $(seq "${2:-100}"); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# A visible window of the program of the size given ("" for any other than the splash and the
# tool window).
window_of() {
  local w size
  for _ in $(seq 300); do
    while read -r w size; do
      if [ -n "$1" ]; then
        [ "$size" = "$1" ] && { echo "$w"; return 0; }
      elif [ "$size" != 480x340 ] && [ "$size" != 400x570 ]; then
        echo "$w"
        return 0
      fi
    done < <(windows_of "$pid")
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# With TY_DEBUG_SHOTS set to a folder, a picture of the screen at each step.
shot() { [ -z "${TY_DEBUG_SHOTS:-}" ] || import -window root "$TY_DEBUG_SHOTS/$1.png"; }
