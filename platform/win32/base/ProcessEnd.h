// What the layer does when its process ends, as the end of a Windows process does however
// it comes: the rooms that hold something outside the process for it (kernel handles,
// its place on the desktop) each add a step, and the steps run once, the last added
// first — when the process calls exit() or returns from main, or when the layer ends the
// process itself (Run, then _Exit: the end of the user's session). A child forked from the
// process runs none of them at its own end. A process killed runs nothing: what it held
// outside stays for the next holder to find free.
//
// Thread: any. The steps run on the thread that ends the process, without a lock of this
// class held.
#pragma once

namespace lumeno::win32 {

class ProcessEnd {
public:
    static void Add(void (*step)());
    // Runs the steps now, unless they ran already or this is not the process that added
    // them.
    static void Run();
};

}  // namespace lumeno::win32
