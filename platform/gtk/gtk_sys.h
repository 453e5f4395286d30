#pragma once
// The one place that includes GTK; only platform/gtk/ sources include this header.
#include <gtk/gtk.h>
