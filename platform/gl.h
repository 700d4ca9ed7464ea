// OpenGL 1.1 and GLU, after the window-system declarations they depend on.
#pragma once

#include "platform/win32.h"

#include <GL/gl.h>
#include <GL/glu.h>
