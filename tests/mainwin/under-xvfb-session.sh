# What the main window's Xvfb tests share (sourced). Outside the X session: a program folder
# whose database holds the renderer's three-page fixture album, and the check of the page shown
# at the end against the renderer's canvas. Inside it: starting and closing the program, waiting
# for its painted pages, canvas points on the screen, drags, and drops from the file list.

source "$(dirname "${BASH_SOURCE[0]}")/../support/program-windows"

# ---- Outside the X session ----

# Makes the program folder ($folder, with the build's skin pictures, help and master database)
# whose database holds the fixture album ($album) opened on its first page, and a folder for
# pictures ($pictures, the fixture's pictures in $pictures/fixture/pictures); both are removed at
# the end. The pictures lie outside the program folder, so that the database names them by their
# full paths and the renderer finds them too.
#   setup_fixture build-program-folder page_render ty_startup_album_db
setup_fixture() {
  local built=$1 render=$2 dbtool=$3
  source "$(dirname "${BASH_SOURCE[0]}")/../support/short-temp-folder"
  folder=$(short_temp_folder ty-mainwin)
  pictures=$(short_temp_folder ty-pictures)
  source "$(dirname "${BASH_SOURCE[0]}")/../support/own-home"
  own_home || exit 1
  trap 'rm -rf "$folder" "$pictures" "$own_home"' EXIT
  source "$(dirname "$0")/../support/program-folder"
  program_folder "$built" "$folder"
  export QT_QPA_PLATFORM=offscreen
  album=$("$render" --make-fixture "$pictures/fixture" --master "$built/MasterDB/TYPhotoAlbumMaster.mdb" |
    sed -n 's/^album //p')
  [ -n "$album" ] || { echo "FAIL: no fixture album"; exit 1; }
  mv "$pictures/fixture/PageRenderFixture.mdb" "$folder/TYPhotoAlbum.mdb"
  "$dbtool" prepare "$folder/TYPhotoAlbum.mdb" "$album" 1 || exit 1
  export TYPHOTOALBUM_FOLDER=$folder
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$folder}
}

# The page on the screen at the end ($folder/final.png, its canvas placed and scaled as
# $folder/final.where says) against the renderer's canvas of the first page; then no error may
# have been reported. A mismatch leaves both pictures in <temp>/golden-mismatch/NAME-*.png.
#   check_final_page page_render ty_startup_album_db NAME
check_final_page() {
  local render=$1 dbtool=$2 name=$3 x y scale
  read -r x y scale <"$folder/final.where"
  "$render" "$folder/TYPhotoAlbum.mdb" "$album" 1 canvas "$folder/expected.png" --scale "$scale" >/dev/null ||
    { echo "FAIL: the renderer did not draw the page"; exit 1; }
  echo "the page shown at the end against the renderer's canvas:"
  "$dbtool" compare "$folder/final.png" "$x" "$y" "$folder/expected.png" || {
    mkdir -p "${TMPDIR:-/tmp}/golden-mismatch"
    cp "$folder/final.png" "${TMPDIR:-/tmp}/golden-mismatch/$name-final.png"
    cp "$folder/expected.png" "${TMPDIR:-/tmp}/golden-mismatch/$name-expected.png"
    echo "FAIL: the page on the screen differs from the renderer's canvas"
    exit 1
  }
  if grep -q "Err.Number" "$folder/TYError.Log" 2>/dev/null; then
    cat "$folder/TYError.Log"
    echo "FAIL: an error was reported"
    exit 1
  fi
}

# ---- Inside the X session ----

# Readies the session once exe (the program) and folder are set; db is the program's database.
begin_session() {
  export QT_QPA_PLATFORM=xcb TYPHOTOALBUM_REPORT_PAINT=1
  db=$folder/TYPhotoAlbum.mdb
  began=$(date +%s%N)
}
# A picture of the screen when asked for (TY_DEBUG_SHOTS names a folder), and the time since the
# start in the test's log.
shot() {
  echo "$(((($(date +%s%N) - began) / 1000000))) ms: $1"
  [ -z "${TY_DEBUG_SHOTS:-}" ] || import -window root "$TY_DEBUG_SHOTS/$1.png"
}
fail() {
  echo "FAIL: $*"
  shot "failed"
  kill "$pid" 2>/dev/null
  [ -n "${srcpid:-}" ] && kill "$srcpid" 2>/dev/null
  exit 1
}
ends() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# The number of repaint passes reported so far, and the report of the first pass after n.
passes() { grep -c "^TYPhotoAlbum painted page " "$folder/stderr"; }
painted_after() {
  local n=$1
  for _ in $(seq "${2:-150}"); do
    if [ "$(passes)" -gt "$n" ]; then
      # The pass may be followed by others the same request started: let them come.
      sleep 0.3
      grep "^TYPhotoAlbum painted page " "$folder/stderr" | tail -1
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Starts the program and waits for the first page; sets pid, main (window), X, Y, WIDTH,
# HEIGHT (its place on the screen), report (the paint report), cx, cy, cw, ch (the canvas in the
# window) and canvas (its scale and margins, as the database tool takes them).
start() {
  : >"$folder/stderr"
  "$exe" 2>"$folder/stderr" &
  pid=$!
  report=$(painted_after 0 300) || fail "the program did not show its page"
  # The main window and the tool window (400 x 570), shown at the end of the start; not the
  # splash window (480 x 340).
  main="" tools=""
  for _ in $(seq 100); do
    while read -r w size; do
      case $size in
        400x570) tools=$w ;;
        480x340) ;;
        *) main=$w ;;
      esac
    done < <(windows_of "$pid")
    [ -n "$main" ] && [ -n "$tools" ] && break
    sleep 0.1
  done
  [ -n "$main" ] && [ -n "$tools" ] || fail "the main window and the tool window did not come up"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  read -r cx cy cw ch sx sy lm tm < <(sed 's/.*; canvas \([0-9 ]*\); scale \([0-9. ]*\); .*; margins \([0-9. -]*\)$/\1 \2 \3/' <<<"$report")
  canvas="$sx $sy $lm $tm"
  # Wait until the start's own work is done before the first gesture.
  sleep 1
}
close() {
  xdotool mousemove --window "$main" $((WIDTH - 15)) 7 click 1
  ends "$pid" || fail "the program did not end after its close button"
  wait "$pid"
  local rc=$?
  [ "$rc" = 0 ] || fail "the program ended with $rc"
}
# The screen point of a canvas point.
at() { echo $((X + cx + $1)) $((Y + cy + $2)); }
# A left-button drag with the real pointer from one canvas point to another, in steps.
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4
  xdotool mousemove $(at "$x0" "$y0")
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for k in 1 2 3 4; do
    xdotool mousemove $(at $((x0 + (x1 - x0) * k / 4)) $((y0 + (y1 - y0) * k / 4)))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
}
# Drags files from the file list (ty_mainwin_drop_source, shown left of the main window under the
# tool window; srcpid) to a canvas point of the running program and waits for the page drawn
# with them.
#   drop_files drop-source X Y FILE...
drop_files() {
  local source=$1 dropx=$2 dropy=$3 n tx ty
  shift 3
  "$source" 10 700 "$@" >"$folder/source.out" 2>&1 &
  srcpid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^drop-source$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  n=$(passes)
  xdotool mousemove 40 712
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  read -r tx ty < <(at "$dropx" "$dropy")
  for k in 1 2 3 4 5; do
    xdotool mousemove $((40 + (tx - 40) * k / 5)) $((712 + (ty - 712) * k / 5))
    sleep 0.15
  done
  sleep 0.3
  xdotool mouseup 1
  painted_after "$n" >/dev/null || fail "the dropped pictures were not added ($(cat "$folder/source.out"))"
}
# Ends the file list.
end_drop_source() {
  kill "$srcpid" 2>/dev/null
  wait "$srcpid" 2>/dev/null
  srcpid=""
}
