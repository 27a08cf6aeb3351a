#include "console/terminal_backend.h"
