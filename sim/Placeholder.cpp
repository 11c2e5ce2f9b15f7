#include "core/Crc.h"
