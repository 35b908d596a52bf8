// The lock the engine's folders are claimed with: an exclusive open-file-description lock
// on a whole file, which the kernel drops when the last descriptor of that open closes,
// however its process ends.
#pragma once

namespace lumeno::cef::chromium {

// Takes the lock on `fd` without waiting; false when another open holds it (errno then
// says why: EAGAIN or EACCES for a holder, anything else for a failure).
bool LockWholeFile(int fd);

}  // namespace lumeno::cef::chromium
