#include "core/CoreClient.h"
