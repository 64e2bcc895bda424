#include "diagram/diagram_model.h"
