# Installs a downloaded update over the app bundle once the app has quit, then
# opens the app again. The app writes the tool table above this text and
# starts the script detached, with every path as an argument: a path is only
# ever expanded inside double quotes, and never becomes part of a command text.
#
#   $1  the app's process id, waited for
#   $2  the downloaded archive, a zip archive or a disk image (.dmg)
#   $3  the bundle to replace: an absolute path ending in .app
#   $4  the bundle's folder name, given to an app taken from a disk image
#   $5  the log file, appended to
#   $6  the running bundle, whose signer (Team ID) the new bundle must share;
#       empty when the app does not run from a bundle
#
# Whatever fails, the app that was at $3 is left there (or put back) and
# opened again.

export PATH="/usr/bin:/bin:/usr/sbin:/sbin"

if [ "$#" -ne 6 ]; then
  echo "usage: $0 PID ARCHIVE TARGET BUNDLE_NAME LOG_FILE RUNNING_BUNDLE" >&2
  exit 2
fi
TARGET_PID=$1
ARCHIVE_PATH=$2
APP_BUNDLE_PATH=$3
APP_DEFAULT_NAME=$4
LOG_FILE=$5
RUNNING_BUNDLE=$6

exec >>"$LOG_FILE" 2>&1
echo "=== [Zelvo Suite Updater macOS] Starting at $(date) (PID=$TARGET_PID) ==="

case "$TARGET_PID" in
  '' | *[!0-9]*)
    echo "ERROR: not a process id: $TARGET_PID"
    exit 2
    ;;
esac
if [ "$TARGET_PID" -le 1 ]; then
  echo "ERROR: not a process id: $TARGET_PID"
  exit 2
fi
case "$APP_BUNDLE_PATH" in
  */../* | */./* | *//*)
    echo "ERROR: the install target is not a clean path: $APP_BUNDLE_PATH"
    exit 2
    ;;
  /?*.app) ;;
  *)
    echo "ERROR: the install target must be an absolute path ending in .app: $APP_BUNDLE_PATH"
    exit 2
    ;;
esac
case "$APP_DEFAULT_NAME" in
  '' | . | .. | */*)
    echo "ERROR: not a bundle name: $APP_DEFAULT_NAME"
    exit 2
    ;;
esac

BACKUP_PATH="$APP_BUNDLE_PATH.zelvo_bak"
EXTRACT_DIR=""
FOUND_APP=""

# The copy run with administrator rights when the user's own rights do not
# reach the target. Its paths and tools are its positional arguments:
#   $1 target  $2 new app  $3 ditto  $4 xattr
# The old bundle is moved aside first and put back when the copy fails.
ADMIN_COPY='t=$1; n=$2; ditto=$3; xattr=$4; b="$t.zelvo_bak"
/bin/rm -rf "$b"
if [ -e "$t" ]; then /bin/mv "$t" "$b" || exit 1; fi
if "$ditto" "$n" "$t"; then "$xattr" -cr "$t"; /bin/rm -rf "$b"; exit 0; fi
/bin/rm -rf "$t"
if [ -d "$b" ]; then /bin/mv "$b" "$t"; fi
exit 1'

# AppleScript that runs its arguments as one command with administrator
# rights, each argument quoted by AppleScript itself.
ADMIN_RUNNER=(
  -e 'on run argv'
  -e 'set command to ""'
  -e 'repeat with argument in argv'
  -e 'set command to command & quoted form of (argument as text) & " "'
  -e 'end repeat'
  -e 'do shell script command with administrator privileges'
  -e 'end run'
)

clean_up() {
  if [ -n "$EXTRACT_DIR" ]; then rm -rf "$EXTRACT_DIR"; fi
  rm -f "$ARCHIVE_PATH"
  # This script lives in the archive's own folder, which goes with it.
  rm -f "$0"
  rmdir "$(dirname "$ARCHIVE_PATH")" 2>/dev/null
}

open_app() {
  "$TOOL_OPEN" "$1" || "$TOOL_OPEN" -n "$1"
}

path_is_free() {
  [ ! -e "$1" ] && [ ! -L "$1" ]
}

# The first bundle within two levels of a folder, outside __MACOSX.
find_app() {
  find "$1" -maxdepth 2 -name '*.app' -not -path '*/__MACOSX/*' -print 2>/dev/null | head -n 1
}

# The Team ID that signed the running bundle; empty when there is none.
running_team_id() {
  if [ -z "$RUNNING_BUNDLE" ]; then return 0; fi
  local id
  id=$("$TOOL_CODESIGN" -d --verbose=2 "$RUNNING_BUNDLE" 2>&1 | sed -n 's/^TeamIdentifier=//p' | head -n 1)
  if [[ "$id" =~ ^[A-Z0-9]{10}$ ]]; then printf '%s' "$id"; fi
}

give_up() {
  echo "ERROR: $1"
  clean_up
  open_app "$APP_BUNDLE_PATH"
  exit 1
}

# Waits for the app to quit; after 15 s it is ended.
rounds=0
while kill -0 "$TARGET_PID" 2>/dev/null; do
  rounds=$((rounds + 1))
  if [ "$rounds" -ge 75 ]; then
    echo "The app did not quit within 15 s: ending it"
    kill -9 "$TARGET_PID" 2>/dev/null
    break
  fi
  sleep 0.2
done
sleep 0.4

if [ -f "$ARCHIVE_PATH" ]; then
  EXTRACT_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zelvo_suite_ext_XXXXXX") || EXTRACT_DIR=""
fi
if [ -n "$EXTRACT_DIR" ]; then
  archive_name=$(printf '%s' "$ARCHIVE_PATH" | tr '[:upper:]' '[:lower:]')
  case "$archive_name" in
    *.dmg)
      mount_dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvo_suite_dmg_XXXXXX") || mount_dir=""
      if [ -n "$mount_dir" ]; then
        if "$TOOL_HDIUTIL" attach "$ARCHIVE_PATH" -mountpoint "$mount_dir" -nobrowse -readonly -quiet; then
          image_app=$(find_app "$mount_dir")
          if [ -n "$image_app" ] && "$TOOL_DITTO" "$image_app" "$EXTRACT_DIR/$APP_DEFAULT_NAME"; then
            FOUND_APP="$EXTRACT_DIR/$APP_DEFAULT_NAME"
          fi
          "$TOOL_HDIUTIL" detach "$mount_dir" -force -quiet
        fi
        rmdir "$mount_dir"
      fi
      ;;
    *)
      if ! "$TOOL_DITTO" -x -k "$ARCHIVE_PATH" "$EXTRACT_DIR"; then
        "$TOOL_UNZIP" -q -o "$ARCHIVE_PATH" -d "$EXTRACT_DIR"
      fi
      FOUND_APP=$(find_app "$EXTRACT_DIR")
      ;;
  esac
fi

if [ -z "$FOUND_APP" ] || [ ! -d "$FOUND_APP" ] || [ -L "$FOUND_APP" ]; then
  echo "No app found in the update: opening the installed one"
  clean_up
  open_app "$APP_BUNDLE_PATH"
  exit 0
fi

# The new bundle must be signed by the same developer as the running one: a
# valid signature alone proves nothing (an ad-hoc one passes --verify).
TEAM_ID=$(running_team_id)
if [ -z "$TEAM_ID" ]; then
  give_up "the running app carries no Team ID to hold the update to"
fi
REQUIREMENT="anchor apple generic and certificate leaf[subject.OU] = \"$TEAM_ID\""
if ! "$TOOL_CODESIGN" --verify --deep --strict -R "=$REQUIREMENT" "$FOUND_APP"; then
  give_up "codesign verification failed for $FOUND_APP"
fi
# Only a bundle that passed loses its download quarantine.
"$TOOL_XATTR" -cr "$FOUND_APP"

rm -rf "$BACKUP_PATH"
if [ -e "$APP_BUNDLE_PATH" ]; then
  "$TOOL_MV" "$APP_BUNDLE_PATH" "$BACKUP_PATH"
fi
installed=0
if path_is_free "$APP_BUNDLE_PATH"; then
  if "$TOOL_MV" "$FOUND_APP" "$APP_BUNDLE_PATH"; then
    installed=1
  else
    rm -rf "$APP_BUNDLE_PATH"
    if "$TOOL_DITTO" "$FOUND_APP" "$APP_BUNDLE_PATH"; then
      installed=1
    else
      echo "ERROR: copying the new app failed: removing the partial copy"
      rm -rf "$APP_BUNDLE_PATH"
    fi
  fi
fi

if [ "$installed" = 1 ]; then
  "$TOOL_XATTR" -cr "$APP_BUNDLE_PATH"
  if open_app "$APP_BUNDLE_PATH"; then
    rm -rf "$BACKUP_PATH"
    clean_up
    echo "=== Update installed ==="
    exit 0
  fi
  echo "ERROR: the new app did not open"
  if [ -d "$BACKUP_PATH" ]; then
    echo "Putting the previous app back"
    failed_copy="$APP_BUNDLE_PATH.zelvo_failed"
    rm -rf "$failed_copy"
    if "$TOOL_MV" "$APP_BUNDLE_PATH" "$failed_copy"; then
      if "$TOOL_MV" "$BACKUP_PATH" "$APP_BUNDLE_PATH"; then
        rm -rf "$failed_copy"
      else
        "$TOOL_MV" "$failed_copy" "$APP_BUNDLE_PATH"
      fi
    fi
  fi
  clean_up
  open_app "$APP_BUNDLE_PATH"
  exit 1
fi

if [ -d "$BACKUP_PATH" ] && path_is_free "$APP_BUNDLE_PATH"; then
  echo "Putting the previous app back"
  "$TOOL_MV" "$BACKUP_PATH" "$APP_BUNDLE_PATH"
fi
echo "Asking for administrator rights to copy the new app"
"$TOOL_OSASCRIPT" "${ADMIN_RUNNER[@]}" /bin/sh -c "$ADMIN_COPY" zelvo_admin \
  "$APP_BUNDLE_PATH" "$FOUND_APP" "$TOOL_DITTO" "$TOOL_XATTR"
clean_up
open_app "$APP_BUNDLE_PATH"
exit 0
