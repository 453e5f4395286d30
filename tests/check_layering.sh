#!/usr/bin/env bash
# Keeps third-party and OS headers inside platform/, and the OS calls that engine code
# must reach through platform/ poisoned.
set -u
root="$1"
status=0
dirs=()
for d in engine scenario screens updater; do [ -d "$root/$d" ] && dirs+=("$root/$d"); done

bad=$(grep -rnE '#include <(SDL|GL/|EGL/|epoxy|ft2build|freetype|fontconfig|libav|libsw|gtk|gdk|glib|iconv|unistd|fcntl|sys/|pthread|dirent|dlfcn)' "${dirs[@]}" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "platform headers outside platform/:"; echo "$bad"; status=1
fi

bad=$(grep -rnE '\b(SDL_Window|SDL_Event|GLuint|GLenum|AVFrame|AVCodecContext|FT_Face|GtkWidget)\b' \
      --include='*.h' "${dirs[@]}" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "native handles in headers outside platform/:"; echo "$bad"; status=1
fi

# Game code (not the updater) ends its includes with the poison header.
for f in $(find "$root/engine" "$root/scenario" "$root/screens" -name '*.cpp' 2>/dev/null); do
  last=$(grep -E '^#include ' "$f" | tail -n 1)
  if [ -n "$last" ] && [ "$last" != '#include "engine/base/forbidden.h"' ]; then
    echo "$f: last include must be engine/base/forbidden.h"; status=1
  fi
done
exit $status
