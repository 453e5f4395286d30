#include "engine/input/input.h"

#include "engine/base/forbidden.h"

InputMouseMapping g_mouseMapping;
