#pragma once
// The one place that includes SDL.
#include <SDL.h>
