// The key script a capture plays when none is given: every page at rest in Russian, Enter, the
// English text, Space, through all five pages and back to the first.
#pragma once

#include <string>

// The script in the test seam's "frame:down:VK,frame:up:VK" form.
std::string default_key_script();

// Frames the script needs to show everything, ending with the first page at rest again.
int default_key_script_frames();
