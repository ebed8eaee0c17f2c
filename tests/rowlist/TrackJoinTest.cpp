#include "RowListFixture.h"
