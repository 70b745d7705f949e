#include "panels/layer/tests/LayerFixture.h"
