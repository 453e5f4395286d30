#pragma once
// The one place that includes GTK; only platform/gtk/ sources include this header.
#include <gtk/gtk.h>
#if defined(GDK_WINDOWING_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define BELMORAN_GTK_X11 1
#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#endif
