// Zudov4a9: the entry class. It builds the four long-lived objects in order
// and runs the front end's polling loop under the top-level failure handler.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class Zudov4a9 {
   public:
    // The engine's main: arguments are ignored. Returns the exit status.
    static int main(int argc, char** argv);
};
