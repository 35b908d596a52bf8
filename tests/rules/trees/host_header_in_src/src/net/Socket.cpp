#include <vector>
#include <sys/socket.h>
