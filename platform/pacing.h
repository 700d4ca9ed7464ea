// Frame pacing: every animation step is tied to a drawn frame, so frames should come at the
// display's refresh rate.
#pragma once

// Asks the driver for one buffer swap per display refresh on the rendering context current on
// the calling thread (on Windows through the WGL swap-control extension). Where the driver does
// not offer it, or no context is current, it does nothing; it never fails and reports nothing.
void requestVerticalSync();
