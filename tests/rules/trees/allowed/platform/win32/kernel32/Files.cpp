#include <fcntl.h>
#include "win32/kernel32/Files.h"
