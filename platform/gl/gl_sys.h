#pragma once
// The one place that includes the GL loader.
#include <epoxy/gl.h>
