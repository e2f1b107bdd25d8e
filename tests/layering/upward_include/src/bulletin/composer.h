#pragma once
// A bulletin header that reaches up into the display layer.
#include "display/pager.h"
