// What the search needs from the front end: "read and interpret whatever
// input is ready now, then return". The front end implements it, so the
// search never depends on the front end's headers.
#pragma once

class InputPoller {
   public:
    virtual ~InputPoller() = default;
    virtual void run() = 0;
};
