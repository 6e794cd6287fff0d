#include <gtest/gtest.h>
#include "text_engine/records.h"
